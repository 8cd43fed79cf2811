#include "Client/Quorix/inventory/query_pages.h"

#include "Client/Quorix/inventory/validators.h"

namespace quorix::client {
namespace {

using C = FieldControl;
using K = FieldCheck;
using P = FieldPlacement;

std::vector<const char*> driveLetters() {
  static const char* const kLetters[] = {"A:", "B:", "C:", "D:", "E:", "F:", "G:", "H:", "I:",
                                         "J:", "K:", "L:", "M:", "N:", "O:", "P:", "Q:", "R:",
                                         "S:", "T:", "U:", "V:", "W:", "X:", "Y:", "Z:"};
  std::vector<const char*> choices = {"*"};
  choices.insert(choices.end(), std::begin(kLetters), std::end(kLetters));
  return choices;
}

const std::vector<const char*> kSoftwareChoices = {"F-Secure Anti-Virus for Windows 95",
                                                   "Microsoft Office 2000 Standard",
                                                   "Microsoft Outlook Express 5",
                                                   "Microsoft Visual C++ 6.0 Professional Edition",
                                                   "MSDN Library - January 2001",
                                                   "Netscape Communicator 4.7",
                                                   "Netscape 6 (6.2.1)",
                                                   "WinZip"};

}  // namespace

const std::vector<QueryPageLayout>& QueryPages() {
  static const std::vector<QueryPageLayout> kPages = {
      {"Processor",
       209,
       {"Processor", "Memory"},
       {
           {kSlotProcessorType, 1019, C::Edit, "Type    :", "", "*", K::None, "", {}},
           {kSlotProcessorSpeed, 1020, C::Edit, "Speed  :", "MHz", "*", K::Count, "Processor Speed is wrong.", {}},
           {kSlotProcessorVendor, 1021, C::Edit, "Vendor :", "", "*", K::None, "", {}},
           {kSlotProcessorCount, 1022, C::Edit, "No.Of.Processors :", "", "*", K::Count,
            "Number of processors is wrong.", {}},
           {kSlotMemorySize, 1025, C::Combo, "Size :", "MB", "*", K::Decimal, "Memory size is wrong.",
            {"*", "32", "64", "128", "256"}},
       }},
      {"Windows",
       210,
       {"Windows"},
       {
           {kSlotWindowsName, 1027, C::Combo, "Version : ", "", "*", K::None, "",
            {"*", "Windows 95", "Windows 98", "Windows NT", "Windows 2000"}},
           {kSlotWindowsMajor, 1039, C::Edit, "Major", "", "*", K::Count, "Windows major version is wrong.", {},
            false, false, P::LabelAbove},
           {kSlotWindowsMinor, 1040, C::Edit, "Minor", "", "*", K::Count, "Windows minor version is wrong.", {},
            false, false, P::LabelAbove},
           {kSlotWindowsBuild, 1043, C::Edit, "Build No", "", "*", K::Count, "Windows build no is wrong.", {}, false,
            false, P::LabelAbove},
           {kSlotWindowsAdditionalInfo, 1042, C::Edit, "Additional Info", "", "*", K::None, "", {}, false, false,
            P::LabelAbove},
           {kSlotProductId, 1044, C::Edit, "Product Id : ", "", "*", K::None, "", {}},
           {kSlotProductKey, 1045, C::Edit, "Product Key : ", "", "*", K::None, "", {}},
           {kSlotRegisteredOrganisation, 1046, C::Edit, "Registered Org : ", "", "*", K::None, "", {}},
           {kSlotRegisteredOwner, 1048, C::Edit, "Registered User : ", "", "*", K::None, "", {}},
       },
       true,
       "Version No :"},
      {"Computer",
       212,
       {"Computer"},
       {
           {kSlotIpAddress, 1052, C::Edit, "IP Address : ", "", "*", K::None, "", {}},
           {kSlotComputerName, 1049, C::Edit, "System Name : ", "", "*", K::None, "", {}},
           {kSlotUserName, 1050, C::Edit, "User Name : ", "", "*", K::None, "", {}},
           {kSlotUpTimeDays, 1053, C::Edit, "System Up Time : ", "Days,", "*", K::Count, "Computer up time is wrong.",
            {}},
           {kSlotUpTimeHours, 1054, C::DigitsEdit, "", "Hrs,", "0", K::None, "", {}, false, false, P::SameRow},
           {kSlotUpTimeMinutes, 1029, C::DigitsEdit, "", "Minutes", "0", K::None, "", {}, false, false, P::SameRow},
       }},
      {"Drives",
       213,
       {"Drives"},
       {
           {kSlotDriveCount, 1077, C::Edit, "No of Drives : ", "", "*", K::Count, "Total number of drives is wrong.",
            {}},
           {kSlotDriveType, 1056, C::Combo, "Drive Type : ", "", "*", K::None, "",
            {"*", "Hard Drive", "Floppy Drive", "CD-ROM Drive"}},
           {kSlotDriveLetter, 1066, C::Combo, "Drive Letter : ", "", "*", K::None, "", driveLetters()},
           {kSlotDriveTotal, 1067, C::Edit, "Total Memory : ", "GB", "*", K::Decimal, "Drive total memory is wrong.",
            {}},
           {kSlotDriveFree, 1068, C::Edit, "Free Memory : ", "GB", "*", K::Decimal, "Drive free memory is wrong.", {}},
           {kSlotTotalDiskCapacity, 1069, C::Edit, "Total disk capacity : ", "GB", "*", K::None, "", {}, true},
       }},
      {"Printer",
       215,
       {"Printer"},
       {
           {kSlotPrinterCount, 1081, C::Edit, "No Of Printers : ", "", "*", K::Count, "No of printers is wrong.", {}},
           {kSlotPrinterType, 1070, C::Combo, "Type : ", "", "*", K::None, "", {"*", "Local", "Network"}},
           {kSlotPrinterName, 1071, C::Edit, "Name : ", "", "*", K::None, "", {}},
           {kSlotPrinterPort, 1072, C::Edit, "Path : ", "", "*", K::None, "", {}},
           {kSlotPrinterStatus, 1057, C::Combo, "Status : ", "", "*", K::None, "", {"*"}, true},
       }},
      {"Device",
       218,
       {"Device"},
       {
           {kSlotDeviceClassCount, 1084, C::Edit, "No Of Device Types : ", "", "*", K::Count,
            "No of device classes is wrong.", {}},
           {kSlotDeviceClass, 1063, C::Combo, "Type : ", "", "*", K::None, "",
            {"Display", "Keyboard", "Monitor", "Mouse", "Net", "Ports"}},
           {kSlotDeviceCount, 1082, C::Edit, "No Of Devices : ", "", "*", K::Count, "No of devices is wrong.", {}},
           {kSlotDeviceDescription, 1073, C::Edit, "Description : ", "", "*", K::None, "", {}},
           {kSlotDeviceFriendlyName, 1059, C::Edit, "Friendly Name : ", "", "*", K::None, "", {}},
           {kSlotDeviceManufacturer, 1060, C::Edit, "Manufacturer : ", "", "*", K::None, "", {}},
       }},
      {"Software",
       217,
       {"Software"},
       {
           {kSlotSoftware1, 1078, C::Combo, "Software 1 : ", "", "*", K::None, "", kSoftwareChoices, false, true},
           {kSlotSoftware2, 1079, C::Combo, "Software 2 : ", "", "*", K::None, "", kSoftwareChoices, false, true},
           {kSlotSoftware3, 1080, C::Combo, "Software 3 : ", "", "*", K::None, "", kSoftwareChoices, false, true},
       },
       false},
  };
  return kPages;
}

PageValues DefaultValues(int page) {
  PageValues values;
  for (const QueryField& field : QueryPages()[static_cast<std::size_t>(page)].fields) {
    values.emplace_back(field.defaultValue);
  }
  return values;
}

std::optional<std::size_t> FirstFailingField(int page, PageValues& values) {
  const QueryPageLayout& layout = QueryPages()[static_cast<std::size_t>(page)];
  if (!layout.checksWhenLeft) return std::nullopt;
  for (std::size_t i = 0; i < layout.fields.size() && i < values.size(); ++i) {
    switch (layout.fields[i].check) {
      case FieldCheck::None: break;
      case FieldCheck::Count:
        if (!IsCountOrWildcard(values[i])) return i;
        break;
      case FieldCheck::Decimal:
        if (!IsDecimalOrWildcard(values[i])) return i;
        break;
    }
  }
  return std::nullopt;
}

void CopyPagesToCriteria(const std::vector<PageValues>& pages, QueryCriteria& criteria) {
  for (std::size_t p = 0; p < pages.size() && p < QueryPages().size(); ++p) {
    const std::vector<QueryField>& fields = QueryPages()[p].fields;
    for (std::size_t i = 0; i < fields.size() && i < pages[p].size(); ++i) {
      criterion(criteria, fields[i].slot) = pages[p][i];
    }
  }
}

}  // namespace quorix::client
