#include "backend/headless/HeadlessBackend.h"

namespace plat::backend {

HeadlessBackend::HeadlessBackend()
    : m_desktop(DesktopSetting({ 1024, 768, 32 }))
{
}

bool HeadlessBackend::DeliverNext()
{
    return DeliverInjected();
}

bool HeadlessBackend::Wait()
{
    return DeliverInjected();
}

}
