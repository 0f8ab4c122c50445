/*
 * Holds the shared record; the path helpers need a non-empty argument list.
 */
#include "app/player_state.h"

PlayerState player;

const WCHAR* MediaPath() { return player.argList[player.argList.Count() - 1].Data(); }

int32_t MediaPathLength() { return player.argList[player.argList.Count() - 1].Count() - 1; }
