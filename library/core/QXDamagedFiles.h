#pragma once

// Settings files found damaged (their damaged content kept in a copy beside
// them, qxfile::KeepDamagedCopy): the operator learns once which file it was.
#include <QString>

// Tells the operator that the file was damaged and where its copy lies
// (`copyName` empty: none could be made): through the dialog service, in a
// console program as a warning; the log has it as well. Once per file and
// copy in a process: a damage read again is not told again.
void ReportDamagedFile(const QString &fileName, const QString &copyName);
