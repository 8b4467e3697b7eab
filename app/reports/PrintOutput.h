#pragma once

// Where the reports go (the setting "PrintMode" of the report settings).
enum TPrintOutput { poPreview = 0, poPrinter = 1, poDialog = 2 };
