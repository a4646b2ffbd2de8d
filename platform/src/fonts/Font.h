#pragma once
// The GDI font object: the request it was made with and the strike that draws it.

#include "fonts/Strike.h"
#include "gdi/Objects.h"

#include <memory>

namespace plat::fonts {

class Font final : public gdi::Object {
public:
    Font(LOGFONTA const& request, std::shared_ptr<Strike> strike)
        : gdi::Object(gdi::ObjectKind::Font)
        , request(request)
        , strike(std::move(strike))
    {
    }
    // The strike's metrics with the requested weight, slant, underline and strike-out.
    TEXTMETRICA Metrics() const;

    LOGFONTA const request;
    std::shared_ptr<Strike> const strike;
};

// A font for the request; null (with the last error set) when no face can be opened.
std::shared_ptr<Font> MakeFont(LOGFONTA const& request);

// The font selected into the context, else the default font (a bold 16-pixel cell of
// the face "System"); null only when no face can be opened at all.
Font* SelectedFont(gdi::Context const& context);

}
