#pragma once

#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "model/instruments.h"
#include "model/line_element.h"
#include "model/sheet_layout.h"

namespace tavri::model {

namespace detail {

template <class Result, class Renderer, class... Args>
class RenderDispatch final : public LineElementVisitor {
public:
    explicit RenderDispatch(Renderer& renderer, Args&... args)
        : m_renderer(renderer), m_args(args...) {}

    void visit_harp(const Harp& harp) override {
        run([&](auto&... a) { return m_renderer.render_harp(harp, a...); });
    }
    void visit_voice(const Voice& voice) override {
        run([&](auto&... a) { return m_renderer.render_voice(voice, a...); });
    }
    void visit_ruler(const Ruler& ruler) override {
        run([&](auto&... a) { return m_renderer.render_ruler(ruler, a...); });
    }

    [[nodiscard]] Result take() {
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
    std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> m_result;
};

}  // namespace detail

// Hands `element` to renderer.render_voice, render_ruler (rules and layer marks) or
// render_harp (harps and drums), passing `args` on unchanged, and returns what that
// operation returns. The renderer needs the three operations with the same result type.
template <class Renderer, class... Args>
decltype(auto) render_element(Renderer& renderer, const LineElement& element, Args&&... args) {
    using Result = decltype(renderer.render_harp(std::declval<const Harp&>(), args...));
    detail::RenderDispatch<Result, Renderer, std::remove_reference_t<Args>...> dispatch(renderer,
                                                                                        args...);
    element.accept(dispatch);
    return dispatch.take();
}

}  // namespace tavri::model
