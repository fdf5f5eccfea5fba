/*
 * Checks the base renderer through two small derived classes. ProbeRenderer answers with the name
 * of the operation reached, the element's type and the argument, so one string comparison covers
 * both the choice of operation and the passing of arguments. Plain only triggers the guessed
 * locale.
 */
#include "render/instrument_renderer.h"

#include <gtest/gtest.h>

#include "model/element_dispatch.h"
#include "model/instruments.h"
#include "model/sheet_layout.h"
#include "support/output.h"

namespace tavri::render {
namespace {

// Names the operation an element reaches, and passes its argument through.
class ProbeRenderer : public InstrumentRenderer {
public:
    // A given locale, so that these checks do not depend on the system's.
    ProbeRenderer() : InstrumentRenderer("en_US") {}
    std::string render(const model::LineElement& element, const std::string& tag) {
        return model::render_element(*this, element, tag);
    }
    std::string render_harp(const model::Harp& harp, const std::string& tag) {
        return "harp:" + harp.get_type() + tag;
    }
    std::string render_voice(const model::Voice&, const std::string& tag) { return "voice" + tag; }
    std::string render_ruler(const model::Ruler& ruler, const std::string& tag) {
        return "ruler:" + ruler.get_type() + tag;
    }
    std::string render_layer(const model::Layer&, const std::string& tag) { return "layer" + tag; }
};

TEST(InstrumentRendererTest, DispatchByKind) {
    ProbeRenderer renderer;
    EXPECT_EQ(renderer.render(model::Harp(), "!"), "harp:harp!");
    EXPECT_EQ(renderer.render(model::Drum(), "!"), "harp:drum!");
    EXPECT_EQ(renderer.render(model::Voice("la"), "!"), "voice!");
    EXPECT_EQ(renderer.render(model::Ruler("--"), "!"), "ruler:ruler!");
    // A layer mark is a kind of rule: render_layer is only for direct calls.
    EXPECT_EQ(renderer.render(model::Layer("=="), "!"), "ruler:layer!");
}

TEST(InstrumentRendererTest, MissingLocaleIsGuessedWithAWarning) {
    // The capture must start before the renderer is built, since the constructor is what prints.
    support::OutputCapture capture;
    struct Plain : InstrumentRenderer {
        Plain() : InstrumentRenderer(std::nullopt) {}
    } renderer;
    const std::string printed = capture.take();
    // Position 0 means that the output begins with the warning. The expected text takes the locale
    // from the renderer, because the guess differs between machines.
    EXPECT_EQ(printed.find("tavrimusic: warning: no language was given: " + renderer.get_locale()),
              0U)
        << printed;
}

}  // namespace
}  // namespace tavri::render
