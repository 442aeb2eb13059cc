#pragma once

/// @file
/// Texts of the host commands. The host recognises a command by its exact text,
/// so these are the workstation's own words and never change. Above each: what
/// the pointers carry. p1 is always the caller's answer text, empty on entry
/// unless noted, in which "Error" marks a failure.

#include <string_view>

#include "rtl/ansi_string.h"

class vesk_api_003;

namespace vesk::api {

/// The answer text with which the host fails a command (exact, case-sensitive).
inline constexpr std::string_view kHostError = "Error";

namespace host_command {

/// p2 null
inline constexpr std::string_view kCloseModule = "Закрой меня как модуль";
/// p2 null
inline constexpr std::string_view kRefreshMainGrid = "Обнови данные в моем гриде";
/// p2 AnsiString*: the button's name
inline constexpr std::string_view kPressButton = "Хочу нажать кнопку";
/// p2 TForm**: a cell the host fills
inline constexpr std::string_view kGetMainForm = "Дай мне указатель на main форму";
/// p2 TFrame*
inline constexpr std::string_view kActivateFrameByPointer = "Активируй фрейм по указателю";
/// p2 AnsiString*: the frame's name
inline constexpr std::string_view kActivateFrameByName = "Активируй фрейм по имени";
/// p2 long*: the host writes the current calc id
inline constexpr std::string_view kGetCurrentCalcId = "Дай мне текущий calc_id";
/// p2 long*: the calc id to refresh and make current
inline constexpr std::string_view kSetCurrentCalcId = "Обнови данные в моем гриде, calc_id прилагается";
/// p2 TStringList*: the host fills the selected calc ids
inline constexpr std::string_view kGetSelectedCalcIds = "Дай мне список выделенных calc_id";
/// p2 TStringList*: the calc ids to select
inline constexpr std::string_view kSetSelectedCalcIds = "Выдели следующие calc_id";
/// p1 holds the product id; p2 int*: a cell for the host
inline constexpr std::string_view kRunModuleByProduct = "Запусти модуль с Prod_ID";
/// p2 TDateTime*
inline constexpr std::string_view kSaveCalcAndOpenByModuleToDate = "SaveCalcAndOpenByModuleToDate";
/// p2 bool*
inline constexpr std::string_view kCopyOrPasteCalc = "Скопируй или вставь расчет";
/// p2 null; the answer is not read
inline constexpr std::string_view kReloadErrorTypes = "Обнови выпадающий список с типами ошибок";
/// p1 holds the error type; p2 TFrame*
inline constexpr std::string_view kHasErrorsOfType = "Скажи, есть ли во фрейме ошибки указанного типа?";
/// p1 holds the error type; p2 TFrame*
inline constexpr std::string_view kErrorTextsOfType = "Хочу,текст ошибок указанного типа";
/// p2 TFrame*
inline constexpr std::string_view kSetAllErrorsFalse = "Проставь статус false всем ошибкам";
/// p2 TStringList*: "1" or "0", then the types text
inline constexpr std::string_view kSetVisibleErrorTypes = "Err_Set_Visible_Errors_Types";
/// p2 TFrame*
inline constexpr std::string_view kGetShownErrorText = "Err_Get_Shown_Error_Text";
/// p2 AnsiString*: the request
inline constexpr std::string_view kSoapRequest = "Хочу получить данные с сервера по SOAP";
/// p2 TStringList*: LNR, z_date
inline constexpr std::string_view kSoapAgentData = "Хочу получить данные об агенте с сервера по SOAP";
/// p2 TStringList*: AgentID, z_date
inline constexpr std::string_view kSoapAgentDataById = "Хочу получить данные об агенте с сервера по SOAP по AgentID";
/// p2 TStringList*: BSO_ser, BSO_num, ARM_Agent_ID; the host adds Result
inline constexpr std::string_view kSoapCheckBso = "Хочу получить данные о БСО с сервера по SOAP";
/// p2 TStringList*: as above plus BSO_Type_id
inline constexpr std::string_view kSoapCheckBsoWithType =
    "Хочу получить данные о БСО с сервера по SOAP, с учетом типа бланка";
/// p1 holds "ForseFromSrv" or ""; p2 TDateTime*: the host writes it
inline constexpr std::string_view kSoapServerDateTime = "Хочу получить дату с сервера по SOAP";
/// p2 TStringList*: the host fills name=value lines
inline constexpr std::string_view kAuthenticatedUserInfo = "Дай мне информацию об аутентифицированном пользователе";
/// p2 TStringList*: the document kinds, prefilled
inline constexpr std::string_view kArmDocumentKinds =
    "Дай мне список возможных вариантов третьего параметра запроса в АРМ";
/// p2 TStringList*: the host fills the policy series
inline constexpr std::string_view kArmPolicySeries = "Дай мне список возможных вариантов серии полиса";
/// p2 AnsiString*: the host writes the version
inline constexpr std::string_view kArmXmlVersion = "Скажи мне версию XML для SOAP запроса договора в АРМ";
/// p2 TStringList*: BSO_ser, BSO_num, BSO_Type_id, Agent_LNR, Agent_DWR
inline constexpr std::string_view kQln2CheckBso = "Хочу проверить БСО из QLN2 по SOAP";

}  // namespace host_command

/// Sends a command with the answer text `answer` (empty unless the command
/// carries something in it) and returns what the host left there. The error
/// code is Universal_Func's, and 255 when the host answered "Error".
AnsiString SendHostCommand(vesk_api_003& api, int& err, std::string_view command, void* payload,
                           AnsiString answer = {});

}  // namespace vesk::api
