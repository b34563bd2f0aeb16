#pragma once
// Key symbols of X to the program's virtual-key codes and characters.
#include <X11/X.h>

namespace tavrin::platform::x11 {

// The virtual-key code of a key, from the symbol of its unshifted level in
// the first keyboard group (so that layouts with other scripts still report
// the key by its place); 0 when the key has no code of its own.
int virtual_key(KeySym unshifted);

// The character a key symbol types, 0 when it types none. Enter, Esc,
// Backspace and Tab give their control characters.
char32_t key_char(KeySym sym);

}  // namespace tavrin::platform::x11
