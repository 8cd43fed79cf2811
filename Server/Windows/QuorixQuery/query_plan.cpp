#include "query_plan.h"

#include "numeric_token.h"

namespace quorix::query {
namespace {

bool isAny(const std::string& token) { return token == "*"; }

// atoi of a count token as the 8-bit value the filters compare; 0 when the
// token is "*". A count of 0 applies nothing (300 acts as 44).
std::uint8_t countOf(const std::string& token) {
  return isAny(token) ? 0 : static_cast<std::uint8_t>(DecimalToInt32(token));
}

// atol of a code token; 0 (nothing applied) when the token is "*".
std::uint32_t codeOf(const std::string& token) {
  return isAny(token) ? 0 : static_cast<std::uint32_t>(DecimalToInt32(token));
}

class PlanBuilder {
 public:
  std::vector<FilterStep> steps;

  FilterStep& add(FilterMember member) {
    steps.emplace_back();
    steps.back().member = member;
    return steps.back();
  }
  void addPattern(FilterMember member, const std::string& token, const std::string& qualifier = "*") {
    FilterStep& step = add(member);
    step.pattern = WildcardPattern(token);
    step.qualifier = WildcardPattern(qualifier);
  }
  void addNumber(FilterMember member, std::uint32_t number, const std::string& qualifier = "*") {
    FilterStep& step = add(member);
    step.number = number;
    step.qualifier = WildcardPattern(qualifier);
  }
  void addDriveSize(FilterMember member, const std::string& token, const std::string& type) {
    FilterStep& step = add(member);
    step.hundredths = DecimalToHundredths(token);
    step.qualifier = WildcardPattern(type);
  }
};

constexpr FilterMember kScalarMembers[17] = {
    FilterMember::ProcessorName,          FilterMember::ProcessorSpeed,
    FilterMember::ProcessorVendor,        FilterMember::ProcessorCount,
    FilterMember::MemorySize,             FilterMember::WindowsVersion,
    FilterMember::WindowsMajorVersion,    FilterMember::WindowsMinorVersion,
    FilterMember::WindowsBuildNumber,     FilterMember::WindowsAdditionalInfo,
    FilterMember::ProductId,              FilterMember::ProductKey,
    FilterMember::RegisteredOrganization, FilterMember::RegisteredOwner,
    FilterMember::IpAddress,              FilterMember::ComputerName,
    FilterMember::UserName,
};

void planScalar(PlanBuilder& plan, FilterMember member, const std::string& token) {
  if (isAny(token)) return;
  switch (member) {
    case FilterMember::ProcessorCount:
    case FilterMember::WindowsMajorVersion:
    case FilterMember::WindowsMinorVersion:
    case FilterMember::WindowsBuildNumber:
      plan.addNumber(member, static_cast<std::uint32_t>(DecimalToInt32(token)));
      return;
    case FilterMember::MemorySize:
      plan.add(member).memoryMb = DecimalToFloat(token);
      return;
    default:
      plan.addPattern(member, token);
      return;
  }
}

void planDrives(PlanBuilder& plan, const DriveCriterion& c) {
  const bool typeGiven = !isAny(c.type);
  bool typeTaken = false;
  if (const std::uint8_t count = countOf(c.count); count != 0) {
    plan.addNumber(FilterMember::DriveCount, count, c.type);
    typeTaken = typeGiven;
  }
  if (!isAny(c.letter)) {
    plan.addPattern(FilterMember::DriveLetter, c.letter, c.type);
    typeTaken = typeGiven;
  }
  // The sizes apply only with a drive type; they do not take the type away
  // from the type's own filter, which runs only when no size applies.
  if (!typeGiven) return;
  const bool totalGiven = !isAny(c.totalSize) && DecimalToFloat(c.totalSize) != 0.0f;
  const bool freeGiven = !isAny(c.freeSize) && DecimalToFloat(c.freeSize) != 0.0f;
  if (totalGiven) plan.addDriveSize(FilterMember::DriveTotalSize, c.totalSize, c.type);
  if (freeGiven) plan.addDriveSize(FilterMember::DriveFreeSize, c.freeSize, c.type);
  if (!totalGiven && !freeGiven && !typeTaken) plan.addPattern(FilterMember::DriveType, c.type);
}

void planPrinters(PlanBuilder& plan, const PrinterCriterion& c) {
  const bool typeGiven = !isAny(c.type);
  bool typeTaken = false;
  if (const std::uint8_t count = countOf(c.count); count != 0) {
    plan.addNumber(FilterMember::PrinterCount, count, c.type);
    typeTaken = typeGiven;
  }
  if (!isAny(c.name)) {
    plan.addPattern(FilterMember::PrinterName, c.name, c.type);
    typeTaken = typeGiven;
  }
  if (!isAny(c.port)) {
    plan.addPattern(FilterMember::PrinterPort, c.port, c.type);
    typeTaken = typeGiven;
  }
  // The attribute byte has no type to take.
  if (c.attributeByte != kPrinterAttributeAny) plan.addNumber(FilterMember::PrinterAttributeByte, c.attributeByte);
  if (!isAny(c.status)) {
    plan.addPattern(FilterMember::PrinterStatus, c.status, c.type);
    typeTaken = typeGiven;
  }
  if (typeGiven && !typeTaken) plan.addPattern(FilterMember::PrinterType, c.type);
}

void planDevices(PlanBuilder& plan, const DeviceCriterion& c) {
  const bool classGiven = !isAny(c.deviceClass);
  bool classTaken = false;
  if (const std::uint8_t count = countOf(c.count); count != 0) {
    plan.addNumber(FilterMember::DeviceCount, count, c.deviceClass);
    classTaken = classGiven;
  }
  const std::pair<FilterMember, const std::string*> patterns[] = {
      {FilterMember::DeviceName, &c.description},
      {FilterMember::DeviceFriendlyName, &c.friendlyName},
      {FilterMember::DeviceManufacturer, &c.manufacturer},
  };
  for (const auto& [member, token] : patterns) {
    if (isAny(*token)) continue;
    plan.addPattern(member, *token, c.deviceClass);
    classTaken = classGiven;
  }
  if (const std::uint32_t problem = codeOf(c.problem); problem != 0) {
    plan.addNumber(FilterMember::DeviceProblem, problem, c.deviceClass);
    classTaken = classGiven;
  }
  if (const std::uint32_t status = codeOf(c.status); status != 0) {
    plan.addNumber(FilterMember::DeviceStatus, status, c.deviceClass);
    classTaken = classGiven;
  }
  // The class's own filter compares the name exactly.
  if (classGiven && !classTaken) plan.addPattern(FilterMember::DeviceClass, c.deviceClass);
}

}  // namespace

std::vector<FilterStep> PlanFilterSteps(const QueryRequest& request) {
  PlanBuilder plan;
  for (int i = 0; i < 17; ++i) planScalar(plan, kScalarMembers[i], request.scalar[i]);
  planDrives(plan, request.drives);
  planPrinters(plan, request.printers);
  if (!isAny(request.upTime)) plan.addPattern(FilterMember::UpTime, request.upTime);
  if (!isAny(request.deviceClassCount)) {
    plan.addNumber(FilterMember::DeviceClassCount, countOf(request.deviceClassCount));
  }
  planDevices(plan, request.devices);
  for (const std::string& pattern : request.software) {
    if (!isAny(pattern)) plan.addPattern(FilterMember::SoftwareName, pattern);
  }
  return plan.steps;
}

}  // namespace quorix::query
