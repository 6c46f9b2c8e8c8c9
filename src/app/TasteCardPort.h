// The "Your style" card's view of the learned answer style: the taste store's state in the card's
// raw names, and the card's choices written back to the store.
#pragma once

#include "settings/cards/YourStyleCard.h"

class IntelligenceTaste;

namespace TasteCardPort {

/// The card's port over `taste` (which must outlive every card made with it).
[[nodiscard]] YourStyleCard::Port over(IntelligenceTaste &taste);

} // namespace TasteCardPort
