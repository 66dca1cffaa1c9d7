#pragma once
// Plain value types of the toolkit: points, rectangles, colours, the mouse and
// modifier bits, text alignment, the font table's numbers and key codes.
#include <algorithm>
#include <cstdint>

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(int32_t x, int32_t y) : x(x), y(y) {}
    constexpr bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
    constexpr bool operator!=(const CPoint& other) const { return !(*this == other); }
};

// Window pixels; right and bottom lie just outside the rectangle.
struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : left(left), top(top), right(right), bottom(bottom) {}

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool pointInside(const CPoint& p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool intersects(const CRect& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    // The common part; empty when the two do not meet.
    constexpr CRect intersection(const CRect& other) const {
        const CRect r(std::max(left, other.left), std::max(top, other.top),
                      std::min(right, other.right), std::min(bottom, other.bottom));
        return r.isEmpty() ? CRect() : r;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    constexpr CRect united(const CRect& other) const {
        if (isEmpty()) return other;
        if (other.isEmpty()) return *this;
        return CRect(std::min(left, other.left), std::min(top, other.top),
                     std::max(right, other.right), std::max(bottom, other.bottom));
    }
    constexpr bool operator==(const CRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const CRect& o) const { return !(*this == o); }
};

// Straight (not premultiplied) 8-bit colour; alpha 0 is fully transparent.
struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    constexpr bool operator==(const CColor& o) const {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    constexpr bool operator!=(const CColor& o) const { return !(*this == o); }
};

constexpr CColor kBlackCColor{0, 0, 0, 255};
constexpr CColor kWhiteCColor{255, 255, 255, 255};
constexpr CColor kRedCColor{255, 0, 0, 255};
constexpr CColor kTransparentCColor{255, 255, 255, 0};

// Mouse buttons and modifier keys, or-ed together. A handler given -1 reads the
// current state from its frame (CFrame::getCurrentMouseButtons).
enum CButton : int32_t {
    kLButton = 1,
    kMButton = 2,
    kRButton = 4,
    kShift = 8,
    kControl = 16,
    kAlt = 32,
    kApple = 64,  // the command key
};
constexpr int32_t kModifierKeys = kShift | kControl | kAlt | kApple;

enum CHoriTxtAlign : int32_t {
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2,
};

// The font table. Number 6 is Arial 9 (drawn with the metric-compatible Liberation Sans);
// the caption fonts are the bold face at 13.5 and 12 pixels, as the panel's captions.
enum CFontId : int32_t {
    kNormalFontVerySmall = 6,
    kCaptionFont = 20,
    kSwitchCaptionFont = 21,
};

// A key as the host hands it over: the character, the host's virtual key code and
// its modifier bits.
struct CKeyCode {
    int32_t character = 0;
    int32_t virtualKey = 0;
    int32_t modifiers = 0;
};

// When a control tells its listener about a user change: after it has been
// redrawn (0) or before (1).
enum CListenerUpdate : int32_t {
    kPostListenerUpdate = 0,
    kPreListenerUpdate = 1,
};
