#include "keymap.h"

#include <X11/keysym.h>

namespace tavrin::platform::x11 {

namespace {

struct KeyPair {
    KeySym sym;
    int vk;
};

constexpr KeyPair kKeys[] = {
    {XK_BackSpace, 8},     {XK_Tab, 9},           {XK_ISO_Left_Tab, 9},   {XK_Clear, 12},
    {XK_KP_Begin, 12},     {XK_Return, 13},       {XK_KP_Enter, 13},      {XK_Shift_L, 16},
    {XK_Shift_R, 16},      {XK_Control_L, 17},    {XK_Control_R, 17},     {XK_Alt_L, 18},
    {XK_Alt_R, 18},        {XK_Meta_L, 18},       {XK_Meta_R, 18},        {XK_ISO_Level3_Shift, 18},
    {XK_Pause, 19},        {XK_Caps_Lock, 20},    {XK_Escape, 27},        {XK_space, 32},
    {XK_Prior, 33},        {XK_Next, 34},         {XK_End, 35},           {XK_Home, 36},
    {XK_Left, 37},         {XK_Up, 38},           {XK_Right, 39},         {XK_Down, 40},
    {XK_Select, 41},       {XK_Print, 44},        {XK_Insert, 45},        {XK_Delete, 46},
    {XK_Help, 47},         {XK_Super_L, 91},      {XK_Super_R, 92},       {XK_Menu, 93},
    {XK_KP_Multiply, 106}, {XK_KP_Add, 107},      {XK_KP_Separator, 108}, {XK_KP_Subtract, 109},
    {XK_KP_Decimal, 110},  {XK_KP_Divide, 111},   {XK_Num_Lock, 144},     {XK_Scroll_Lock, 145},
    {XK_KP_Home, 36},      {XK_KP_End, 35},       {XK_KP_Prior, 33},      {XK_KP_Next, 34},
    {XK_KP_Left, 37},      {XK_KP_Up, 38},        {XK_KP_Right, 39},      {XK_KP_Down, 40},
    {XK_KP_Insert, 45},    {XK_KP_Delete, 46},    {XK_semicolon, 186},    {XK_equal, 187},
    {XK_comma, 188},       {XK_minus, 189},       {XK_period, 190},       {XK_slash, 191},
    {XK_grave, 192},       {XK_bracketleft, 219}, {XK_backslash, 220},    {XK_bracketright, 221},
    {XK_apostrophe, 222},  {XK_less, 226},
};

// Arabic key symbols of the legacy range (0x5ac-0x5f2) lie 0x60 below their
// characters in Unicode's Arabic block (Arabic_comma 0x5ac is U+060C).
char32_t legacy_arabic(KeySym sym) {
    if (sym >= 0x5ac && sym <= 0x5f2) return static_cast<char32_t>(sym + 0x60);
    return 0;
}

}  // namespace

int virtual_key(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z) return static_cast<int>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z) return static_cast<int>(sym);
    if (sym >= XK_0 && sym <= XK_9) return static_cast<int>(sym);
    if (sym >= XK_F1 && sym <= XK_F24) return static_cast<int>(112 + (sym - XK_F1));
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<int>(96 + (sym - XK_KP_0));
    for (const auto& k : kKeys)
        if (k.sym == sym) return k.vk;
    return 0;
}

char32_t key_char(KeySym sym) {
    switch (sym) {
        case XK_BackSpace: return 8;
        case XK_Tab:
        case XK_ISO_Left_Tab: return 9;
        case XK_Return:
        case XK_KP_Enter: return 13;
        case XK_Escape: return 27;
        case XK_KP_Space: return 32;
        default: break;
    }
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<char32_t>('0' + (sym - XK_KP_0));
    switch (sym) {
        case XK_KP_Multiply: return '*';
        case XK_KP_Add: return '+';
        case XK_KP_Subtract: return '-';
        case XK_KP_Decimal: return '.';
        case XK_KP_Divide: return '/';
        case XK_KP_Equal: return '=';
        default: break;
    }
    if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff)) return static_cast<char32_t>(sym);
    // Symbols 0x01000000 + code point name Unicode characters directly.
    if (sym >= 0x01000100 && sym <= 0x0110ffff) return static_cast<char32_t>(sym - 0x01000000);
    return legacy_arabic(sym);
}

}  // namespace tavrin::platform::x11
