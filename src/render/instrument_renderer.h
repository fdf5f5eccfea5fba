#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "model/instruments.h"
#include "model/line_element.h"
#include "model/sheet_layout.h"

// The base of every instrument renderer: the middle level, which draws one element of a
// song line in one output format.
//
// A derived class defines, with its format's own arguments and result type:
//     render_harp(const model::Harp&, args...)    harps and drums
//     render_voice(const model::Voice&, args...)  lyrics
//     render_ruler(const model::Ruler&, args...)  rules and layer marks
//     render_layer(const model::Layer&, args...)  for direct calls; usually render_ruler
// and a render(const model::LineElement&, args...) that calls dispatch(*this, element, args...).
namespace tavri::render {

namespace detail {

// Calls the drawing operation of the element's kind and keeps its result.
template <class Renderer, class Result, class... Args>
class ElementDispatch final : public model::LineElementVisitor {
public:
    ElementDispatch(Renderer& renderer, Args&... args) : m_renderer(renderer), m_args(args...) {}

    void visit_harp(const model::Harp& harp) override {
        run([&](auto&... a) -> decltype(auto) { return m_renderer.render_harp(harp, a...); });
    }
    void visit_voice(const model::Voice& voice) override {
        run([&](auto&... a) -> decltype(auto) { return m_renderer.render_voice(voice, a...); });
    }
    void visit_ruler(const model::Ruler& ruler) override {
        run([&](auto&... a) -> decltype(auto) { return m_renderer.render_ruler(ruler, a...); });
    }

    Result take() {
        if constexpr (!std::is_void_v<Result>) {
            return std::move(*m_result);
        }
    }

private:
    template <class Call>
    void run(Call&& call) {
        if constexpr (std::is_void_v<Result>) {
            std::apply(call, m_args);
        } else {
            m_result.emplace(std::apply(call, m_args));
        }
    }

    Renderer& m_renderer;
    std::tuple<Args&...> m_args;
    std::optional<std::conditional_t<std::is_void_v<Result>, int, Result>> m_result;
};

}  // namespace detail

class InstrumentRenderer {
public:
    // An absent locale is replaced by the guessed system locale, and an error line saying so
    // is printed.
    explicit InstrumentRenderer(std::optional<std::string> locale);
    virtual ~InstrumentRenderer() = default;

    [[nodiscard]] const std::string& get_locale() const { return m_locale; }

protected:
    // Hands the element to renderer.render_voice for a voice, render_ruler for a rule or a
    // layer mark (a layer mark is a kind of rule), and render_harp for anything else (harps
    // and drums), in that order, passing `args` on unchanged; returns what that gives.
    // render_layer is never called from here.
    // The three operations must have the same result type.
    template <class Renderer, class... Args>
    static auto dispatch(Renderer& renderer, const model::LineElement& element, Args&&... args) {
        using Result = decltype(renderer.render_harp(std::declval<const model::Harp&>(), args...));
        detail::ElementDispatch<Renderer, Result, Args...> visitor(renderer, args...);
        element.accept(visitor);
        return visitor.take();
    }

private:
    std::string m_locale;
};

}  // namespace tavri::render
