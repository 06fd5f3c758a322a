#pragma once

namespace kiv {

class DataModule;
class Tf_Main;
class Tf_ChangePassword;
class Tf_Login;
class Tf_RFA;
class Tf_DoctorOrder;
class Tf_Progress;
class Tf_Report;
class Tf_Meds;
class Tf_Freq;
class Tf_Route;
class Tf_Users;
class Tf_UserTemp;
class Tf_Charges;
class Tf_ChangeLogs;
class Tf_UnpostRemarks;
class Tf_brwICD;

// The program's single instances, each under the name the rest of the program uses for it,
// in the order in which start-up creates them.
struct Windows {
    DataModule *dm_1 = nullptr;
    Tf_Main *f_Main = nullptr;
    Tf_ChangePassword *f_ChangePassword = nullptr;
    Tf_Login *f_Login = nullptr;
    Tf_RFA *f_RFA = nullptr;
    Tf_DoctorOrder *f_DoctorOrder = nullptr;
    Tf_Progress *f_Progress = nullptr;
    Tf_Report *f_Report = nullptr;
    Tf_Meds *f_Meds = nullptr;
    Tf_Freq *f_Freq = nullptr;
    Tf_Route *f_Route = nullptr;
    Tf_Users *f_Users = nullptr;
    Tf_UserTemp *f_UserTemp = nullptr;
    Tf_Charges *f_Charges = nullptr;
    Tf_ChangeLogs *f_ChangeLogs = nullptr;
    Tf_UnpostRemarks *f_UnpostRemarks = nullptr;
    Tf_brwICD *f_brwICD = nullptr;
};

} // namespace kiv
