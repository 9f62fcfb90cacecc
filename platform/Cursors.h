// Mouse cursor shapes as the editor and its handlers choose them; mapped to Qt shapes where shown.
#pragma once

using TCursor = int;

constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crIBeam = -4;
constexpr TCursor crHandPoint = -21;
