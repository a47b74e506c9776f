// What the platform unit does the same way everywhere.

#include "jcamp/platform.h"

namespace platform
{

const char* failureText(Failure failure)
{
    switch (failure) {
    case Failure::None:
        return "aucune erreur";
    case Failure::DiskFull:
        return "disque plein";
    case Failure::AccessDenied:
        return "accès refusé";
    case Failure::ReadOnly:
        return "disque en lecture seule";
    case Failure::NotFound:
        return "fichier ou dossier introuvable";
    case Failure::IsFolder:
        return "c'est un dossier";
    case Failure::NotAFile:
        return "ce n'est pas un fichier ordinaire";
    case Failure::NoReader:
        return "aucun programme ne lit ce tube";
    case Failure::InUse:
        return "fichier utilisé par un autre programme";
    case Failure::InputOutput:
        return "erreur de lecture ou d'écriture du disque";
    case Failure::Exists:
        return "un fichier de ce nom existe déjà";
    case Failure::Other:
        break;
    }
    return "erreur du système";
}

bool isTemporaryName(const std::string& name)
{
    // ".NAME.tmpPID-N-A": three runs of digits joined by "-" after ".tmp".
    std::size_t end = name.size();
    for (int run = 0; run < 3; ++run) {
        const std::size_t digitsEnd = end;
        while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9')
            --end;
        if (end == digitsEnd)
            return false;
        if (run < 2) {
            if (end == 0 || name[end - 1] != '-')
                return false;
            --end;
        }
    }
    return end >= 6 && name[0] == '.' && name.compare(end - 4, 4, ".tmp") == 0;
}

bool temporaryNameProcess(const std::string& name, const std::string& fileName, std::uint64_t* process)
{
    const std::string prefix = "." + fileName + ".tmp";
    if (fileName.empty() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    // Exactly "PID-N-A" after the prefix, the process id no longer than an id can be.
    std::uint64_t id = 0;
    std::size_t at = prefix.size();
    for (int run = 0; run < 3; ++run) {
        const std::size_t digits = at;
        for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at) {
            if (run == 0 && id > (UINT64_MAX - 9) / 10)
                return false;
            if (run == 0)
                id = 10 * id + static_cast<std::uint64_t>(name[at] - '0');
        }
        if (at == digits || (run < 2 && (at == name.size() || name[at++] != '-')))
            return false;
    }
    if (at != name.size())
        return false;
    if (process)
        *process = id;
    return true;
}

FileWriter::FileWriter(Devices devices) : devices(devices) {}

FileWriter::~FileWriter()
{
    abandon();
}

bool FileWriter::fail(Failure f)
{
    if (why == Failure::None)
        why = f;
    abandon();
    return false;
}

bool replaceFile(const std::string& path, const char* data, std::size_t size, Failure* why,
                 FileWriter::Devices devices)
{
    FileWriter writer(devices);
    const bool ok = writer.open(path) && writer.write(data, size) && writer.commit();
    if (!ok && why)
        *why = writer.failure();
    return ok;
}

} // namespace platform
