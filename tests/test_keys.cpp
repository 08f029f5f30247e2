/*
 * Checks the keys module three ways: translate maps platform virtual keys to the game's codes,
 * keyName names each code, and KeyState records which codes are held. The naming cases pin the
 * layout: 0-11 are F1-F12, the named keys follow from 12 up to ESC at 28, 29-31 are unassigned,
 * 32-126 are printable characters, and anything else is unknown.
 */
#include "system/Keys.h"

#include <gtest/gtest.h>

#include <string>

using platform::VirtualKey;

TEST(Keys, TranslatesSpecialKeysInTheGamesOwnOrder) {
    const struct {
        VirtualKey key;
        int code;
    } cases[] = {
        {VirtualKey::F1, keys::F1},          {VirtualKey::F12, keys::F12},       {VirtualKey::Tab, keys::TAB},
        {VirtualKey::Return, keys::ENTER},   {VirtualKey::Backspace, keys::BACKSPACE},
        {VirtualKey::Control, keys::CTRL},   {VirtualKey::CapsLock, keys::CAPS_LOCK},
        {VirtualKey::Shift, keys::SHIFT},    {VirtualKey::Delete, keys::DEL},    {VirtualKey::Insert, keys::INS},
        {VirtualKey::Home, keys::HOME},      {VirtualKey::End, keys::END},       {VirtualKey::PageUp, keys::PG_UP},
        {VirtualKey::PageDown, keys::PG_DOWN},
        // Cursor keys: left, right, up, down -- not the platform's order.
        {VirtualKey::Left, 24},              {VirtualKey::Right, 25},            {VirtualKey::Up, 26},
        {VirtualKey::Down, 27},              {VirtualKey::Escape, 28},
        {VirtualKey::Keypad0, '0'},          {VirtualKey::Keypad5, '5'},         {VirtualKey::Keypad9, '9'},
        {VirtualKey::Other, keys::none},
    };
    // Keypad digits become the ASCII digit characters, and any key outside the table becomes
    // keys::none.
    for (const auto& c : cases) EXPECT_EQ(keys::translate(c.key), c.code) << static_cast<int>(c.key);
}

TEST(Keys, NamesSpecialKeysCharactersAndUnknownCodes) {
    const struct {
        int code;
        const char* name;
    } cases[] = {{0, "F1"},         {11, "F12"},        {12, "TAB"},     {14, "BACKSPACE"}, {16, "CAPS_LOCK"},
                 {22, "PG_UP"},     {24, "LEFT"},       {27, "DOWN"},    {28, "ESC"},       {29, "<UNKNOWN>"},
                 {31, "<UNKNOWN>"}, {32, "<CHAR>"},     {'A', "<CHAR>"}, {126, "<CHAR>"},   {127, "<UNKNOWN>"},
                 {-1, "<UNKNOWN>"}, {1000, "<UNKNOWN>"}};
    for (const auto& c : cases) EXPECT_EQ(std::string(keys::keyName(c.code)), c.name) << c.code;
}

TEST(Keys, KeyStateStoresOnlyCodesOfTheTable) {
    KeyState state;
    // All codes 0-255 start up; markDown ignores 300 and -5, and isDown reports false for them.
    for (int code = 0; code < 256; ++code) EXPECT_FALSE(state.isDown(code));
    state.markDown('A');
    state.markDown(300);
    state.markDown(-5);
    EXPECT_TRUE(state.isDown('A'));
    EXPECT_FALSE(state.isDown(300));
    EXPECT_FALSE(state.isDown(-5));
    state.markUp('A');
    EXPECT_FALSE(state.isDown('A'));
}
