// The tag that keeps a control out of the skin: the skin engine leaves alone a control whose tag
// equals its DisabledTag, and the About window's link carries it to draw itself in its link colours.
#pragma once

namespace quorvel {

// A widget's tag is this dynamic int property.
inline constexpr char kTagProperty[] = "tag";

// The skin engine's DisabledTag unless set otherwise.
inline constexpr int kUnskinnedTag = 9999;

}  // namespace quorvel
