// Constants of the splitter panel units.
#pragma once

// The version the panels report; read-only and never stored.
inline constexpr const char* DCVersionText = "1.0";
