#include "plugin/core/mod_report.h"

namespace Vantorel {

// The mod report work fills these: the report task, its folder walks and hash, and the send.
// Until then no report is built or sent.
void StartModReport(NetworkGameSystem&) {}

void ModReportPoll(NetworkGameSystem&) {}

}  // namespace Vantorel
