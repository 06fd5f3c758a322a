#include "app.h"

#include "datamodule.h"
#include "fchangepassword.h"
#include "flogin.h"
#include "fmain.h"
#include "shells.h"

namespace kiv {

App::App(Prompter &prompter, const StartupPaths &paths) : m_dm(std::make_unique<DataModule>())
{
    Windows &w = m_windows;
    w.dm_1 = m_dm.get();
    // The main window comes first; the others belong to it and go with it.
    w.f_Main = new Tf_Main(*m_dm, prompter, paths);
    QWidget *owner = w.f_Main;
    w.f_ChangePassword = new Tf_ChangePassword(prompter, owner);
    w.f_Login = new Tf_Login(*m_dm, w.f_Main->session(), prompter, w.f_ChangePassword, owner);
    w.f_RFA = new Tf_RFA(owner);
    w.f_DoctorOrder = new Tf_DoctorOrder(owner);
    w.f_Progress = new Tf_Progress(owner);
    w.f_Report = new Tf_Report(owner);
    w.f_Meds = new Tf_Meds(owner);
    w.f_Freq = new Tf_Freq(owner);
    w.f_Route = new Tf_Route(owner);
    w.f_Users = new Tf_Users(owner);
    w.f_UserTemp = new Tf_UserTemp(owner);
    w.f_Charges = new Tf_Charges(owner);
    w.f_ChangeLogs = new Tf_ChangeLogs(owner);
    w.f_UnpostRemarks = new Tf_UnpostRemarks(owner);
    w.f_brwICD = new Tf_brwICD(owner);
    w.f_Main->setWindows(&m_windows);
}

App::~App()
{
    // Windows first: they hold references into the data module.
    delete m_windows.f_Main;
    m_windows = Windows();
}

} // namespace kiv
