/*
 * Hands out one shared record, built empty on first use.
 */
#include "game/data/WinPictures.h"

namespace game {

WinPictures& WinPictures::Last() {
    static WinPictures last;
    return last;
}

}  // namespace game
