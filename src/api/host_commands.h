#pragma once

/// @file
/// Texts of the host commands. The host recognises a command by its exact text,
/// so these are the workstation's own words and never change. Above each: the
/// operation that sends it and what the pointers carry. p1 is always the
/// caller's answer text, empty on entry unless noted, in which "Error" marks a
/// failure.

#include <string_view>

#include "rtl/ansi_string.h"

class vesk_api_003;

namespace vesk::api {

/// The answer text with which the host fails a command (exact, case-sensitive).
inline constexpr std::string_view kHostError = "Error";

namespace host_command {

/// Sent by Module_Close_Me; p2 null
inline constexpr std::string_view kCloseModule = "Закрой меня как модуль";
/// Sent by Module_Refresh_Main_Grid; p2 null
inline constexpr std::string_view kRefreshMainGrid = "Обнови данные в моем гриде";
/// Sent by Application_Press_Button; p2 AnsiString*: the button's name
inline constexpr std::string_view kPressButton = "Хочу нажать кнопку";
/// Sent by Get_Main_Form_ptr; p2 TForm**: a cell the host fills
inline constexpr std::string_view kGetMainForm = "Дай мне указатель на main форму";
/// Sent by Set_Active_Frame with a frame; p2 TFrame*
inline constexpr std::string_view kActivateFrameByPointer = "Активируй фрейм по указателю";
/// Sent by Set_Active_Frame with a name; p2 AnsiString*: the frame's name
inline constexpr std::string_view kActivateFrameByName = "Активируй фрейм по имени";
/// Sent by dbGet_Main_Grid_Current_CalcID; p2 long*: the host writes the current calc id
inline constexpr std::string_view kGetCurrentCalcId = "Дай мне текущий calc_id";
/// Sent by dbSet_Main_Grid_Current_CalcID; p2 long*: the calc id to refresh and make current
inline constexpr std::string_view kSetCurrentCalcId = "Обнови данные в моем гриде, calc_id прилагается";
/// Sent by dbGet_Main_Grid_Selected_CalcIDs; p2 TStringList*: the host fills the selected calc ids
inline constexpr std::string_view kGetSelectedCalcIds = "Дай мне список выделенных calc_id";
/// Sent by dbSet_Main_Grid_Selected_CalcIDs; p2 TStringList*: the calc ids to select
inline constexpr std::string_view kSetSelectedCalcIds = "Выдели следующие calc_id";
/// Sent by Run_Actual_Module_API; p1 holds the product id; p2 int*: a cell for the host
inline constexpr std::string_view kRunModuleByProduct = "Запусти модуль с Prod_ID";
/// Sent by SaveCalcAndOpenByModuleToDate; p2 TDateTime*
inline constexpr std::string_view kSaveCalcAndOpenByModuleToDate = "SaveCalcAndOpenByModuleToDate";
/// Sent by Calc_User_Copy_Paste; p2 bool*
inline constexpr std::string_view kCopyOrPasteCalc = "Скопируй или вставь расчет";
/// Sent by Internal_Reload_Err_Warn_Types_List; p2 null; the answer is not read
inline constexpr std::string_view kReloadErrorTypes = "Обнови выпадающий список с типами ошибок";
/// Sent by Err_Is_Calc_Error_By_Type_RT; p1 holds the error type; p2 TFrame*
inline constexpr std::string_view kHasErrorsOfType = "Скажи, есть ли во фрейме ошибки указанного типа?";
/// Sent by Err_Get_Calc_Errors_By_Type_RT; p1 holds the error type; p2 TFrame*
inline constexpr std::string_view kErrorTextsOfType = "Хочу,текст ошибок указанного типа";
/// Sent by Err_Set_False_All_Errors_Warnings; p2 TFrame*
inline constexpr std::string_view kSetAllErrorsFalse = "Проставь статус false всем ошибкам";
/// Sent by Err_Set_Visible_Errors_Types; p2 TStringList*: "1" or "0", then the types text
inline constexpr std::string_view kSetVisibleErrorTypes = "Err_Set_Visible_Errors_Types";
/// Sent by Err_Get_Shown_Error_Text; p2 TFrame*
inline constexpr std::string_view kGetShownErrorText = "Err_Get_Shown_Error_Text";
/// Sent by Get_Data_From_ORX5_SOAP_Server; p2 AnsiString*: the request
inline constexpr std::string_view kSoapRequest = "Хочу получить данные с сервера по SOAP";
/// Sent by Get_Agent_Data_From_ORX5_SOAP_Server; p2 TStringList*: LNR, z_date
inline constexpr std::string_view kSoapAgentData = "Хочу получить данные об агенте с сервера по SOAP";
/// Sent by Get_Agent_Data_From_ORX5_SOAP_Server_By_AgentID; p2 TStringList*: AgentID, z_date
inline constexpr std::string_view kSoapAgentDataById = "Хочу получить данные об агенте с сервера по SOAP по AgentID";
/// Sent by Check_BSO_From_ORX5_SOAP_Server; p2 TStringList*: BSO_ser, BSO_num,
/// ARM_Agent_ID; the host adds Result
inline constexpr std::string_view kSoapCheckBso = "Хочу получить данные о БСО с сервера по SOAP";
/// Sent by Check_BSO_From_ORX5_SOAP_Server with a blank type; p2 TStringList*: as above
/// plus BSO_Type_id
inline constexpr std::string_view kSoapCheckBsoWithType =
    "Хочу получить данные о БСО с сервера по SOAP, с учетом типа бланка";
/// Sent by Get_And_Check_Server_DateTime; p1 holds "ForseFromSrv" or ""; p2 TDateTime*:
/// the host writes it
inline constexpr std::string_view kSoapServerDateTime = "Хочу получить дату с сервера по SOAP";
/// Sent by Get_Authenticated_User_Info; p2 TStringList*: the host fills name=value lines
inline constexpr std::string_view kAuthenticatedUserInfo = "Дай мне информацию об аутентифицированном пользователе";
/// Sent by Get_Data_From_ARM_Form; p2 TStringList*: the document kinds, prefilled
inline constexpr std::string_view kArmDocumentKinds =
    "Дай мне список возможных вариантов третьего параметра запроса в АРМ";
/// Sent by Get_Data_From_ARM_Form; p2 TStringList*: the host fills the policy series
inline constexpr std::string_view kArmPolicySeries = "Дай мне список возможных вариантов серии полиса";
/// Sent by Get_Data_From_ARM_Form; p2 AnsiString*: the host writes the version
inline constexpr std::string_view kArmXmlVersion = "Скажи мне версию XML для SOAP запроса договора в АРМ";
/// Sent by Check_BSO_From_QLN2; p2 TStringList*: BSO_ser, BSO_num, BSO_Type_id,
/// Agent_LNR, Agent_DWR
inline constexpr std::string_view kQln2CheckBso = "Хочу проверить БСО из QLN2 по SOAP";

}  // namespace host_command

/// Sends a command with the answer text `answer` (empty unless the command
/// carries something in it) and returns what the host left there. The error
/// code is Universal_Func's, and 255 when the host answered "Error".
AnsiString SendHostCommand(vesk_api_003& api, int& err, std::string_view command, void* payload,
                           AnsiString answer = {});

}  // namespace vesk::api
