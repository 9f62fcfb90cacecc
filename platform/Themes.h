// Named colour themes over the Fusion style; "Default" comes first and stands in for any name
// it does not know.
#pragma once
#include <string>
#include <vector>

std::vector<std::string> ThemeNames();
// Applies the theme to the application; returns the name applied.
std::string ApplyTheme(const std::string& name);
std::string CurrentThemeName();
