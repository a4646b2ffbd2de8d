#pragma once

#include "app/MultimediaApplication.h"

// The product's application: the multimedia application named "ForgewrightApp" for the
// product "Vorlund", with its configuration script "config.ini", its locale "Vorlund.loc"
// and the mark "Art. 6152" at the start of its data volume's "ident" file.
class ForgewrightApp : public MultimediaApplication {
public:
    ForgewrightApp();
    ~ForgewrightApp() override;

    // "ForgewrightApp".
    Ravo::Omk::String const& GetClassName() const override;
    // "config.ini" and "Vorlund.loc", found in the game folder.
    Ravo::Omk::String const& GetConfigScriptName() const override;
    Ravo::Omk::String const& GetTextLocaleName() const override;
    // True when the text begins with the product's mark, letter case ignored.
    bool MatchesProductIdent(Ravo::Omk::String const& text) const override;
};
