// The URL launcher's one window: a link-styled label that hands its address
// to the shell.
#pragma once

#include "ui.h"

#include <string>
#include <string_view>

namespace urlopen {

// The link address: shown by URL, quoted by Label1 and opened by a click.
inline constexpr char kLinkAddress[] = "https://www.example.org/";
// The maker's page, shown as plain text.
inline constexpr char kMakerAddress[] = "https://www.example.com/utilities/";
inline constexpr char kCredit[] = "Made by the Utilities Project";
inline constexpr char kCaption[] = "Open a URL into the Default Internet Browser";

// The instruction above the link, quoting the address it opens.
std::string instructionText(std::string_view address);

class FrmQuorrin : public ui::Form {
public:
    enum Id { URL = 100, Label1, Label2, Label3 };

    FrmQuorrin();

    // Creates the window (hidden) with its labels; show() afterwards.
    void Form_Load();

    void URL_Click();
};

}  // namespace urlopen
