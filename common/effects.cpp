#include "effects.h"

#include <mmsystem.h>

namespace effects {

Table real() {
    Table t;
    t.chooseColor = &::ChooseColorA;
    t.shellExecute = &::ShellExecuteA;
    t.notifyIcon = &::Shell_NotifyIconA;
    t.messageBox = &::MessageBoxA;
    t.trackPopupMenuEx = &::TrackPopupMenuEx;
    t.setForegroundWindow = &::SetForegroundWindow;
    t.createProcess = &::CreateProcessA;
    t.exitProcess = &::ExitProcess;
    t.playSound = &::sndPlaySoundA;
    t.shFileOperation = &::SHFileOperationA;
    t.shBrowseForFolder = &::SHBrowseForFolderA;
    return t;
}

Table& current() {
    static Table t = real();
    return t;
}

}  // namespace effects
