/*
 * Holds the player's one shared record and, between files, replaces it with a default-built one
 * that takes over the run-wide fields.
 */
#include "app/player_state.h"

#include <utility>

PlayerState player;

const WCHAR* MediaPath() { return player.queue.Current().Data(); }

int32_t MediaPathLength() { return player.queue.Current().Count() - 1; }

void ResetWindowState() {
    PlayerState fresh;
    fresh.argList = std::move(player.argList);
    fresh.textBuffer = std::move(player.textBuffer);
    fresh.queue = std::move(player.queue);
    fresh.rowHeight = player.rowHeight;
    fresh.volumeStep = player.volumeStep;
    player = std::move(fresh);
}
