#pragma once

// The binary-file component: carries a whole file (normally deflated) inside
// the program. A build step reads the source file into the component and
// stores the component's stored form in the program (qx_embed_binary_file in
// cmake/QxEmbed.cmake); at run time the program reads that form and writes the
// file back to disk or into a stream.
//
// Stored form: the published properties that differ from their defaults, in
// the order Reload, SourceFile, LastReload, FileAge, FileSize, FileVersion,
// RestoreFileAge, Compress, then "BinaryDataCompressed" (True only when the
// held data is deflated and not empty) and "BinaryData" (the held bytes as
// they are, deflated or not).
#include "library/core/QXClasses.h"
#include "library/core/QXDateTime.h"

#include <QByteArray>
#include <QIODevice>

#include <functional>

enum TReloadMethod { rmNever, rmDesignTime, rmRunTime, rmAlways };

// May change the file name to load and veto the load by clearing Load.
using TOnLoadFromFileEvent = std::function<void(TObject *Sender, QString &FileName, bool &Load)>;

// A DOS file date (date in the high word, time in 2-second steps in the low
// word) of a moment, and back; 0 for a moment outside 1980..2107. The
// conversion back fails for a value that is no valid DOS date.
quint32 DateTimeToFileDate(TDateTime value);
bool TryFileDateToDateTime(quint32 fileDate, TDateTime &value);

class TCustomBinaryFile : public TQXComponent {
  QX_DECLARE_CLASS(TCustomBinaryFile, TQXComponent)
public:
  explicit TCustomBinaryFile(TQXComponent *owner = nullptr);
  ~TCustomBinaryFile() override;

  TReloadMethod Reload() const { return m_Reload; }
  void SetReload(TReloadMethod value) { m_Reload = value; }
  const QString &SourceFile() const { return m_SourceFile; }
  // A new name loads that file (unless the component is being read from its
  // stored form); when it cannot be loaded the held data is emptied (size 0).
  void SetSourceFile(const QString &value);
  const TOnLoadFromFileEvent &OnLoadFromFile() const { return m_OnLoadFromFile; }
  void SetOnLoadFromFile(TOnLoadFromFileEvent value) { m_OnLoadFromFile = std::move(value); }
  TDateTime LastReload() const { return m_LastReload; }
  // While the component is read from its stored form the value is kept; at
  // any other time the source file is loaded again instead.
  void SetLastReload(TDateTime value);
  // The date of the source file; 0 when the stored DOS date is no date.
  TDateTime FileAge() const;
  void SetFileAge(TDateTime value);
  quint32 FileDate() const { return m_FileAge; }
  // The size of the source file (inflated).
  qint64 FileSize() const { return m_FileSize; }
  // Takes effect only while the component is read from its stored form.
  void SetFileSize(qint64 value);
  // A version as days after 1 January 2000.
  qint32 FileVersion() const { return m_FileVersion; }
  void SetFileVersion(qint32 value) { m_FileVersion = value; }
  // A written file gets the stored file date; else the date of FileVersion.
  bool RestoreFileAge() const { return m_RestoreFileAge; }
  void SetRestoreFileAge(bool value) { m_RestoreFileAge = value; }
  // Deflate the data when it is loaded.
  bool Compress() const { return m_Compress; }
  void SetCompress(bool value) { m_Compress = value; }

  bool Compressed() const { return m_Compressed; }
  bool Streaming() const { return m_Streaming; }
  const QByteArray &Data() const { return m_Data; }

  // Whether the component is edited by a build tool, where a failed reload raises.
  bool Designing() const { return m_Designing; }
  void SetDesigning(bool value) { m_Designing = value; }

  // Loads the file (after OnLoadFromFile); false, with nothing changed, when
  // it is vetoed or missing. An empty file leaves no data.
  bool LoadFromFile(const QString &FileName);
  // Takes the whole stream (from its beginning) and sets FileSize; an empty
  // stream leaves the held data as it is.
  void LoadFromStream(QIODevice &Stream);
  // Writes the file under a temporary name, renames it into place and gives
  // it its date; a failed save leaves the old file. Errors propagate.
  bool SaveToFile(const QString &FileName);
  // Writes the file's bytes; EQXException when the held data does not expand
  // to FileSize bytes, zlib's error when it is damaged.
  void SaveToStream(QIODevice &Stream);

  // The DOS file date of 1 January 2000 + Version days, midnight.
  static quint32 FileVersionToFileAge(qint32 Version);
  quint32 FileVersionAsFileAge() const { return FileVersionToFileAge(m_FileVersion); }

  // The stored form.
  void WriteForm(QIODevice &Stream) const;
  // Reads the stored form, then reloads as Reload asks (Loaded). EQXException
  // for a form that cannot be read.
  void ReadForm(QIODevice &Stream);

protected:
  // After reading the stored form: reloads from SourceFile for rmDesignTime
  // while designing, rmRunTime otherwise, and rmAlways.
  virtual void Loaded();
  void ReadCompressed(bool value);
  bool WriteCompressed() const;
  void ReadBinaryData(QIODevice &Stream);
  void WriteBinaryData(QIODevice &Stream) const;

private:
  // Writes the inflated data, at most FileSize bytes; the count written.
  qint64 CopyInflated(QIODevice &Stream);

  TReloadMethod m_Reload = rmDesignTime;
  QString m_SourceFile;
  TOnLoadFromFileEvent m_OnLoadFromFile;
  TDateTime m_LastReload;
  quint32 m_FileAge;
  qint64 m_FileSize = 0;
  qint32 m_FileVersion = 0;
  bool m_RestoreFileAge = true;
  bool m_Compress = true;
  bool m_Compressed = false;
  bool m_Streaming = false;
  bool m_Loading = false;
  bool m_Designing = false;
  QByteArray m_Data;
};

class TQXBinaryFile : public TCustomBinaryFile {
  QX_DECLARE_CLASS(TQXBinaryFile, TCustomBinaryFile)
public:
  using TCustomBinaryFile::TCustomBinaryFile;
};
