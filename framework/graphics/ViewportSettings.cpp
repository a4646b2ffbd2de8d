/*
 * Fills a settings record from its arguments and tells whether two records are the same, going
 * through all fifteen fields in both places, so a new field has to be added to each.
 */
#include "framework/graphics/ViewportSettings.h"

namespace Ravo::Omk {

ViewportSettings::ViewportSettings(String const& title, Point position, bool clientPosition, Point size,
    bool clientSize, bool fullScreen, bool bordered, bool caption, bool resizable, std::uint32_t depth,
    std::uint32_t colourModel, std::uint32_t presentMode, std::uint32_t backSurfaceCount, bool flipChain,
    bool verticalSync)
    : title(title)
    , position(position)
    , clientPosition(clientPosition)
    , size(size)
    , clientSize(clientSize)
    , fullScreen(fullScreen)
    , bordered(bordered)
    , caption(caption)
    , resizable(resizable)
    , depth(depth)
    , colourModel(colourModel)
    , presentMode(presentMode)
    , backSurfaceCount(backSurfaceCount)
    , flipChain(flipChain)
    , verticalSync(verticalSync)
{
}

bool ViewportSettings::operator==(ViewportSettings const& other) const
{
    // The title needs both tests: bytes that compare as equal but differ in length still make the
    // records different. The chain ends at the first difference. Only stored values count, so
    // depth 0 differs from an explicit depth code even where both lead to the same display.
    return title.Compare(other.title) == 0 && title.Length() == other.title.Length() && position == other.position
        && clientPosition == other.clientPosition && size == other.size && clientSize == other.clientSize
        && fullScreen == other.fullScreen && bordered == other.bordered && caption == other.caption
        && resizable == other.resizable && depth == other.depth && colourModel == other.colourModel
        && presentMode == other.presentMode && backSurfaceCount == other.backSurfaceCount
        && flipChain == other.flipChain && verticalSync == other.verticalSync;
}

}
