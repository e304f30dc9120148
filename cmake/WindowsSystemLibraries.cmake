# The Windows system libraries the application links besides Qt's (mingw-w64 import libraries).
# The Windows build (src/CMakeLists.txt) and the Linux-side link check of the Windows code
# (tests/windows) read this one list; kernel32 and the C runtime come with every link.
#   iphlpapi  the interface table and its counters (GetIfTable2, GetIfEntry2, ...)
#   shell32   the known-folder API (SHGetKnownFolderPath)
#   ole32     CoTaskMemFree, which frees what the known-folder API returns; COM for the Task
#             Scheduler (CoInitializeEx, CoCreateInstance)
#   oleaut32  the BSTR and VARIANT arguments of the Task Scheduler (SysAllocStringLen, VariantClear)
#   taskschd  the Task Scheduler's class and interface IDs (CLSID_TaskScheduler, IID_ITaskService),
#             for the logon task of Launch at Login
#   uuid      the known-folder IDs (FOLDERID_LocalAppData)
#   advapi32  the process token (OpenProcessToken, GetTokenInformation), file security, the
#             user's SID as text (ConvertSidToStringSidW), the old Run value (RegDeleteKeyValueW)
#   fwpuclnt  the Windows Filtering Platform, for the kill switch (FwpmEngineOpen0, ...)
#   ws2_32    byte order of addresses in route entries (htonl, ntohl)
set(TAVRINE_WINDOWS_SYSTEM_LIBRARIES iphlpapi shell32 ole32 oleaut32 taskschd uuid advapi32 fwpuclnt ws2_32)
