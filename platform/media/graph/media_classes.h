// Puts the media engine's platform objects into the CoCreateInstance table. Called once at
// start-up (static self-registration would be dropped by the linker); calling it again
// changes nothing. Any thread.
#pragma once

void RegisterMediaClasses();
