#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "dialogue/value.h"

// The kinds of answer a query expects.
namespace tavri::dialogue {

enum class ReplyType {
    TEXT = 1,
    NUMBER = 2,
    NOTE = 3,
    INPUTMODE = 4,
    RENDERMODES = 5,
    ASPECTRATIO = 6,
    INSTRUMENT = 7,
    GAMEPLATFORM = 8,
    GAMEPADLAYOUT = 9,
    FILEPATH = 10,
    OTHER = 11,
};

// How answers of a reply type are judged.
enum class ReplyCategory { TEXT, NUMBER, ENUMERATION, NONE };

// The member name: "TEXT", "RENDERMODES"...
[[nodiscard]] std::string_view reply_type_name(ReplyType type);
[[nodiscard]] ReplyCategory get_category(ReplyType type);
// The kinds of value the type accepts; absent for OTHER.
[[nodiscard]] std::optional<std::vector<Kind>> get_classes(ReplyType type);
// The enumeration an enumeration type accepts; absent for the others.
[[nodiscard]] std::optional<ModeKind> get_mode_kind(ReplyType type);

// Lists in member order: every type with accepted kinds; the text types; the number types;
// the enumeration types.
[[nodiscard]] std::vector<ReplyType> get_defined_types();
[[nodiscard]] std::vector<ReplyType> get_string_types();
[[nodiscard]] std::vector<ReplyType> get_number_types();
[[nodiscard]] std::vector<ReplyType> get_object_types();

}  // namespace tavri::dialogue
