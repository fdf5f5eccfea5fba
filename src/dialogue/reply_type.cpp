#include "dialogue/reply_type.h"

#include <array>

namespace tavri::dialogue {
namespace {

struct ReplyTypeInfo {
    ReplyType type;
    std::string_view name;
    ReplyCategory category;
    std::optional<ModeKind> mode;
};

constexpr std::array<ReplyTypeInfo, 11> REPLY_TYPES{{
    {ReplyType::TEXT, "TEXT", ReplyCategory::TEXT, std::nullopt},
    {ReplyType::NUMBER, "NUMBER", ReplyCategory::NUMBER, std::nullopt},
    {ReplyType::NOTE, "NOTE", ReplyCategory::TEXT, std::nullopt},
    {ReplyType::INPUTMODE, "INPUTMODE", ReplyCategory::ENUMERATION, ModeKind::INPUT_MODE},
    {ReplyType::RENDERMODES, "RENDERMODES", ReplyCategory::ENUMERATION, ModeKind::RENDER_MODE},
    {ReplyType::ASPECTRATIO, "ASPECTRATIO", ReplyCategory::ENUMERATION, ModeKind::ASPECT_RATIO},
    {ReplyType::INSTRUMENT, "INSTRUMENT", ReplyCategory::ENUMERATION, ModeKind::INSTRUMENT_TYPE},
    {ReplyType::GAMEPLATFORM, "GAMEPLATFORM", ReplyCategory::ENUMERATION, ModeKind::GAME_PLATFORM},
    {ReplyType::GAMEPADLAYOUT, "GAMEPADLAYOUT", ReplyCategory::ENUMERATION,
     ModeKind::GAMEPAD_LAYOUT},
    {ReplyType::FILEPATH, "FILEPATH", ReplyCategory::TEXT, std::nullopt},
    {ReplyType::OTHER, "OTHER", ReplyCategory::NONE, std::nullopt},
}};

const ReplyTypeInfo& info(ReplyType type) {
    return REPLY_TYPES.at(static_cast<std::size_t>(type) - 1);
}

template <class Keep>
std::vector<ReplyType> select(Keep keep) {
    std::vector<ReplyType> types;
    for (const ReplyTypeInfo& entry : REPLY_TYPES) {
        if (keep(entry)) {
            types.push_back(entry.type);
        }
    }
    return types;
}

}  // namespace

std::string_view reply_type_name(ReplyType type) {
    return info(type).name;
}

ReplyCategory get_category(ReplyType type) {
    return info(type).category;
}

std::optional<ModeKind> get_mode_kind(ReplyType type) {
    return info(type).mode;
}

std::optional<std::vector<Kind>> get_classes(ReplyType type) {
    switch (info(type).category) {
        case ReplyCategory::TEXT:
            return std::vector<Kind>{Kind{ValueKind::TEXT}};
        case ReplyCategory::NUMBER:
            return std::vector<Kind>{Kind{ValueKind::INTEGER}, Kind{ValueKind::REAL}};
        case ReplyCategory::ENUMERATION:
            return std::vector<Kind>{Kind::of_mode(*info(type).mode)};
        case ReplyCategory::NONE:
            return std::nullopt;
    }
    return std::nullopt;
}

std::vector<ReplyType> get_defined_types() {
    return select([](const ReplyTypeInfo& entry) { return entry.category != ReplyCategory::NONE; });
}

std::vector<ReplyType> get_string_types() {
    return select([](const ReplyTypeInfo& entry) { return entry.category == ReplyCategory::TEXT; });
}

std::vector<ReplyType> get_number_types() {
    return select(
        [](const ReplyTypeInfo& entry) { return entry.category == ReplyCategory::NUMBER; });
}

std::vector<ReplyType> get_object_types() {
    return select(
        [](const ReplyTypeInfo& entry) { return entry.category == ReplyCategory::ENUMERATION; });
}

}  // namespace tavri::dialogue
