// Whether a player sees a picture in a frame, or a black screen: a picture
// fading in from black is not seen in its first frames (its brightest
// channel at 5 of 255 shows nothing on a screen), only once a brightness a
// person notices covers a real part of it. The start-up figure of the game
// counts to that frame, and the check of a screenshot of it uses the same
// rule.
#pragma once

#include <cstdint>
#include <functional>

// A point is lit when its brightest channel reaches this, of 255.
inline constexpr int kNoticedBrightness = 32;
// A picture is seen when this share of its points, in percent, is lit: a
// patch of 70 x 70 points of an 800 x 600 frame, more than a pointer covers.
inline constexpr int kNoticedSharePercent = 1;

// `xrgbAt` gives the colour of a point of the width x height frame as
// 0x00RRGGBB; the frame is looked at on a grid of every fourth point.
bool PlayerSeesPicture(int width, int height, const std::function<std::uint32_t(int x, int y)>& xrgbAt);
