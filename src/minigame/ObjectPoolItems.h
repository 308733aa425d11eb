#pragma once

namespace Zentrel::Minigame {

enum class ObjectPoolItems { Block = 0, leftoverBlock = 1, Perfectfx = 2 };

// The pool named by the member's name.
inline const char* NameOf(ObjectPoolItems item) {
    switch (item) {
    case ObjectPoolItems::Block:
        return "Block";
    case ObjectPoolItems::leftoverBlock:
        return "leftoverBlock";
    case ObjectPoolItems::Perfectfx:
        return "Perfectfx";
    }
    return "";
}

} // namespace Zentrel::Minigame
