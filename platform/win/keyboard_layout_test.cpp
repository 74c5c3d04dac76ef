/*
 * Checks MapVirtualKeyW on a sample of US keys, first from virtual key to scan code, then back,
 * then with input it does not know. The way back has its own table because several keys can share
 * one scan code.
 */
#include "platform/win/keyboard_layout.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Place {
    uint32_t virtualKey;
    uint32_t scanCode;  // with the 0xE0 prefix of an extended key
};

// Keys from each block of the US keyboard.
const Place kPlaces[] = {
    {0x1B, 0x01},   {'1', 0x02},    {'0', 0x0B},    {0x08, 0x0E},   {0x09, 0x0F},   {'Q', 0x10},
    {'I', 0x17},    {0x0D, 0x1C},   {'A', 0x1E},    {'L', 0x26},    {'Z', 0x2C},    {'M', 0x32},
    {0x20, 0x39},   {0x70, 0x3B},   {0x79, 0x44},   {0x7A, 0x57},   {0x7B, 0x58},   {0xC0, 0x29},
    {0xBF, 0x35},   {0x25, 0xE04B}, {0x26, 0xE048}, {0x27, 0xE04D}, {0x28, 0xE050}, {0x2E, 0xE053},
    {0x64, 0x4B},   {0x6F, 0xE035}, {0xA3, 0xE01D}, {0x5B, 0xE05B},
};

TEST(KeyboardLayout, EachVirtualKeyHasItsUsScanCodeWithThePrefixOnlyWhenAsked) {
    for (const Place& place : kPlaces) {
        // Names the key in a failure message, as every round of the loop fails on the same lines.
        SCOPED_TRACE(place.virtualKey);
        EXPECT_EQ(Win::MapVirtualKeyW(place.virtualKey, Win::MAPVK_VK_TO_VSC_EX), place.scanCode);
        // Without the prefix the left arrow (0x25, 0xE04B) gives 0x4B, the same code as keypad 4
        // (0x64).
        EXPECT_EQ(Win::MapVirtualKeyW(place.virtualKey, Win::MAPVK_VK_TO_VSC), place.scanCode & 0xFF);
    }
}

TEST(KeyboardLayout, AScanCodeMapsBackToTheMainKeyNotItsKeypadOrSidedTwin) {
    // 0x4B has to give the left arrow rather than keypad 4, and both Shift keys, 0x2A and 0x36,
    // give the common 0x10.
    const Place back[] = {{'I', 0x17}, {0x1B, 0x01}, {0x25, 0x4B}, {0x24, 0x47}, {0x10, 0x2A}, {0x10, 0x36}, {0x11, 0x1D}};
    for (const Place& place : back) {
        SCOPED_TRACE(place.scanCode);
        EXPECT_EQ(Win::MapVirtualKeyW(place.scanCode, Win::MAPVK_VSC_TO_VK), place.virtualKey);
    }
}

TEST(KeyboardLayout, KeysAndMapTypesItDoesNotKnowGiveZero) {
    EXPECT_EQ(Win::MapVirtualKeyW(0xFF, Win::MAPVK_VK_TO_VSC), 0u);
    EXPECT_EQ(Win::MapVirtualKeyW(0x7F, Win::MAPVK_VSC_TO_VK), 0u);
    // 'I' is a key the layout knows, so this zero can come only from the map type.
    EXPECT_EQ(Win::MapVirtualKeyW('I', 99), 0u);
}

}  // namespace
