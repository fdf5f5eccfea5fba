#pragma once

#include <memory>
#include <string>
#include <vector>

// What a song line holds: harps, drums, voices, rules and layer marks all answer the same
// small set of questions, so renderers walk a line without caring about the kind of each
// element. Dispatch to a kind goes through LineElementVisitor.
namespace tavri::model {

class Harp;
class Voice;
class Ruler;

// The three ways an element is drawn, in the order the kinds are told apart: a voice is a
// voice; a rule or a layer mark (a layer mark is a kind of rule) is a rule; everything else
// (harps and drums) is a harp.
class LineElementVisitor {
public:
    virtual ~LineElementVisitor() = default;
    virtual void visit_harp(const Harp& harp) = 0;
    virtual void visit_voice(const Voice& voice) = 0;
    virtual void visit_ruler(const Ruler& ruler) = 0;
};

class LineElement {
public:
    virtual ~LineElement() = default;

    // "harp", "drum", "voice", "ruler", "layer".
    [[nodiscard]] virtual std::string get_type() const = 0;
    // Has a key grid (harps and drums).
    [[nodiscard]] virtual bool get_is_tonal() const = 0;
    // Carries text (voices; rules and layer marks that have a text).
    [[nodiscard]] virtual bool get_is_textual() const = 0;
    // A rule or a layer mark.
    [[nodiscard]] virtual bool get_is_decorative() const = 0;
    // Only instruments can be broken; layout elements never are.
    [[nodiscard]] virtual bool get_is_broken() const { return false; }

    virtual void accept(LineElementVisitor& visitor) const = 0;

    // Times the element is played.
    [[nodiscard]] int get_repeat() const { return m_repeat; }
    void set_repeat(int repeat) { m_repeat = repeat; }

protected:
    explicit LineElement(int repeat) : m_repeat(repeat) {}
    LineElement(const LineElement&) = default;
    LineElement& operator=(const LineElement&) = default;

private:
    int m_repeat;
};

// A line of a song, left to right. The song owns its elements.
using Line = std::vector<std::unique_ptr<LineElement>>;

}  // namespace tavri::model
