#pragma once

#include "engine/MessengerFactory.h"
#include "framework/core/String.h"

// Registers one class with MessengerFactory for as long as it exists; each registered
// class defines one as a static object, so that the class is known before the program
// entry runs and forgotten after it returns.
class ClassRegistrar {
public:
    // Registers the class; a refusal has been reported and leaves the registrar empty.
    ClassRegistrar(Ravo::Omk::String const& className, MessengerCreator creator);
    ClassRegistrar(ClassRegistrar const&) = delete;
    ClassRegistrar& operator=(ClassRegistrar const&) = delete;
    // Unregisters the class when this registrar registered it.
    ~ClassRegistrar();

    // The class name once registered, else empty.
    Ravo::Omk::String const& ClassName() const { return m_className; }

private:
    Ravo::Omk::String m_className;
};
