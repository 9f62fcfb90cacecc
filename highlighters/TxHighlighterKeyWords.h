// The user's keyword list of the configurable highlighters, kept under "KeyWords" in the settings store.
#pragma once
#include "editor/TxEditHighlighter.h"
#include "platform/Strings.h"
#include <string>

// False when the key cannot be opened; a missing value leaves the list as it is.
bool ReadKeyWordsFromRegistry(TStringList& keyWords, TTxRegistryRoot root, const std::string& keyPath);
bool WriteKeyWordsToRegistry(const TStringList& keyWords, TTxRegistryRoot root, const std::string& keyPath);
