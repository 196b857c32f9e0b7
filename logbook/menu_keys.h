// The page of the menus' keys: F1 on the bar or in a pull-down.
#pragma once

namespace logbook {

// Shows the page over the menus' background until a key is pressed, then puts the screen back.
void menu_keys();

}  // namespace logbook
