// The player's process entry. The window system is not wired in yet, so it exits at once.
int main() { return 0; }
