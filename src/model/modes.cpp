/*
 * Bridges a ModeKind known only at run time to code written for one concrete enumeration, and
 * filters the constexpr tables into lists. with_mode picks the enumeration and hands its type to a
 * generic lambda; the text methods of EnumValue, members_of and member_by_name all go through it.
 * An EnumValue is turned back into a real member by as<E>(), so an index outside the table ends as
 * empty text instead of a read past the table. Results follow table order, on which
 * get_default_layout depends.
 */
#include "model/modes.h"

#include <algorithm>
#include <type_traits>

#include "lang/lang.h"

namespace tavri::model {
namespace {

// member_index() relies on every table listing its members in numeric order.
template <Mode E>
constexpr bool in_numeric_order() {
    const auto& table = ModeTraits<E>::table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // member_index() subtracts first_value, so CSSMode passes although it starts at 1: EMBED
        // gives 3 - 1 = 2, its row. With a row out of place, info() would return another member's
        // attributes.
        if (member_index(table[i].member) != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(in_numeric_order<InputMode>() && in_numeric_order<RenderMode>() &&
              in_numeric_order<InstrumentType>() && in_numeric_order<AspectRatio>() &&
              in_numeric_order<GamePlatform>() && in_numeric_order<GamepadLayout>() &&
              in_numeric_order<CSSMode>());

// Calls f with a std::type_identity of the enumeration that the kind names.
template <class F>
decltype(auto) with_mode(ModeKind kind, F&& f) {
    // The return type is deduced from all the branches, so f has to return the same type for each
    // enumeration.
    switch (kind) {
    case ModeKind::INPUT_MODE: return f(std::type_identity<InputMode>{});
    case ModeKind::RENDER_MODE: return f(std::type_identity<RenderMode>{});
    case ModeKind::INSTRUMENT_TYPE: return f(std::type_identity<InstrumentType>{});
    case ModeKind::ASPECT_RATIO: return f(std::type_identity<AspectRatio>{});
    case ModeKind::GAME_PLATFORM: return f(std::type_identity<GamePlatform>{});
    case ModeKind::GAMEPAD_LAYOUT: return f(std::type_identity<GamepadLayout>{});
    // Leaves the switch for the return below, which also takes a kind outside the enumeration;
    // such a kind is treated as CSSMode.
    case ModeKind::CSS_MODE: break;
    }
    return f(std::type_identity<CSSMode>{});
}

// Member names are ASCII, so ASCII case folding is exact here; other letters never match.
bool same_name(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has. It also keeps "pn" from matching "PNG".
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

template <Mode E, class Pred>
std::vector<E> members_where(Pred pred) {
    std::vector<E> out;
    for (const E member : all_members<E>()) {
        if (pred(member)) {
            out.push_back(member);
        }
    }
    return out;
}

}  // namespace

std::string_view kind_name(ModeKind kind) {
    // The view points at a string literal, so it stays valid for the whole run.
    return with_mode(kind, []<class E>(std::type_identity<E>) { return ModeTraits<E>::class_name; });
}

std::string detail::describe(std::string_view key, std::optional<std::string_view> locale) {
    // An empty key stops here, before the lookup, so a member without a description causes no
    // missing-key warning.
    if (key.empty()) {
        return {};
    }
    return lang::get_string(key, locale);
}

std::vector<RenderMode> get_visual_modes() { return members_where<RenderMode>(get_is_visual); }
std::vector<RenderMode> get_image_modes() { return members_where<RenderMode>(get_is_image); }
std::vector<RenderMode> get_time_modes() { return members_where<RenderMode>(get_is_time); }
std::vector<RenderMode> get_chromatic_modes() {
    // get_is_chromatic is overloaded for InputMode and RenderMode, so its bare name can't be
    // deduced as a predicate; the lambda chooses the overload.
    return members_where<RenderMode>([](RenderMode mode) { return get_is_chromatic(mode); });
}

std::optional<InstrumentType> find_instrument_type(std::string_view type_name) {
    for (const auto& row : INSTRUMENT_TYPE_TABLE) {
        // The comparison is exact, unlike member_by_name: "drum" is found, "Drum" is not.
        if (row.type_name == type_name) {
            return row.member;
        }
    }
    return std::nullopt;
}

std::vector<GamepadLayout> get_layouts(GamePlatform platform, InstrumentType instrument) {
    return members_where<GamepadLayout>([&](GamepadLayout layout) {
        return get_platform(layout) == platform && get_instrument_type(layout) == instrument;
    });
}

std::optional<GamepadLayout> get_default_layout(GamePlatform platform) {
    const std::vector<GamepadLayout> layouts = get_layouts(platform, InstrumentType::HARP);
    // front() on an empty vector is undefined, and MOBILE has no row in the layout table.
    if (layouts.empty()) {
        return std::nullopt;
    }
    return layouts.front();
}

std::string EnumValue::name() const {
    return with_mode(kind, [&]<class E>(std::type_identity<E>) {
        const auto member = as<E>();
        return member ? std::string(member_name(*member)) : std::string();
    });
}

std::string EnumValue::short_desc(std::optional<std::string_view> locale) const {
    return with_mode(kind, [&]<class E>(std::type_identity<E>) {
        const auto member = as<E>();
        return member ? get_short_desc(*member, locale) : std::string();
    });
}

std::string EnumValue::long_desc(std::optional<std::string_view> locale) const {
    return with_mode(kind, [&]<class E>(std::type_identity<E>) {
        const auto member = as<E>();
        return member ? get_long_desc(*member, locale) : std::string();
    });
}

std::string EnumValue::text_form() const {
    return with_mode(kind, [&]<class E>(std::type_identity<E>) {
        const auto member = as<E>();
        // Qualified because the plain name would find this member function and hide the free
        // template.
        return member ? model::text_form(*member) : std::string();
    });
}

std::vector<EnumValue> members_of(ModeKind kind) {
    return with_mode(kind, []<class E>(std::type_identity<E>) {
        std::vector<EnumValue> out;
        for (const E member : all_members<E>()) {
            out.push_back(EnumValue::of(member));
        }
        return out;
    });
}

std::optional<EnumValue> member_by_name(ModeKind kind, std::string_view name) {
    // Aliases are tried only for their own kind: "english" is ENGLISHASCII as a RenderMode, but as
    // an InputMode it goes straight to the table below and gives ENGLISH.
    if (kind == ModeKind::CSS_MODE) {
        for (const auto& alias : CSS_MODE_ALIASES) {
            if (same_name(alias.name, name)) {
                return EnumValue::of(alias.member);
            }
        }
    }
    if (kind == ModeKind::RENDER_MODE) {
        for (const auto& alias : RENDER_MODE_ALIASES) {
            if (same_name(alias.name, name)) {
                return EnumValue::of(alias.member);
            }
        }
    }
    // The return type is spelled out because the two returns, an EnumValue and nullopt, would
    // otherwise deduce different types.
    return with_mode(kind, [&]<class E>(std::type_identity<E>) -> std::optional<EnumValue> {
        for (const auto& row : ModeTraits<E>::table) {
            if (same_name(row.name, name)) {
                return EnumValue::of(row.member);
            }
        }
        return std::nullopt;
    });
}

std::string answer_word(const EnumValue& value) {
    if (const auto mode = value.as<RenderMode>()) {
        // Searches by member and stops at the first match, so the order of the alias table decides
        // which word is shown. Only output formats are looked up here; CSSMode XML gives "xml".
        const auto alias = std::ranges::find(RENDER_MODE_ALIASES, *mode, &RenderModeAlias::member);
        if (alias != RENDER_MODE_ALIASES.end()) {
            return std::string(alias->name);
        }
    }
    // A value outside its enumeration has an empty name, which passes through the transform as an
    // empty word.
    std::string word = value.name();
    std::ranges::transform(word, word.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return word;
}

}  // namespace tavri::model
