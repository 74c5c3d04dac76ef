#pragma once
// The game's localized texts by key, as "GetLocalizedText" answers the scripts: the text of a
// known key ("UI-Labels-Resume", "LocKey#53102"), else the key itself, the way the game leaves a
// key it has no text for. The game's English menu labels are known from the start. Any thread.
#include <string>
#include <string_view>

namespace Engine {

// Host side: the key's text from now on.
void SetLocalizedText(std::string_view key, std::string_view text);
std::string LocalizedText(std::string_view key);

}  // namespace Engine
