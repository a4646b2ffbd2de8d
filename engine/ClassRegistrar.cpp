/*
 * Ties a class's registration to an object's lifetime; the name is stored only on success, so a
 * refused registrar unregisters nothing.
 */
#include "engine/ClassRegistrar.h"

using Ravo::Omk::String;

ClassRegistrar::ClassRegistrar(String const& className, MessengerCreator creator)
{
    if (MessengerFactory::Register(className, creator))
        m_className = className;
}

ClassRegistrar::~ClassRegistrar()
{
    if (!m_className.IsEmpty())
        MessengerFactory::Unregister(m_className);
}
