// The on-disk records of the minidump format as written for Linux x86-64 processes.
// Every record is little-endian and packed to 4 bytes, as the format defines; the
// static_asserts pin the sizes readers expect.
#pragma once

#include <cstdint>

namespace tolvex::minidump {

inline constexpr uint32_t kHeaderSignature = 0x504d444d;  // "MDMP"
inline constexpr uint32_t kHeaderVersion = 0xa793;

enum StreamType : uint32_t {
  kThreadListStream = 3,
  kModuleListStream = 4,
  kMemoryListStream = 5,
  kExceptionStream = 6,
  kSystemInfoStream = 7,
  kMiscInfoStream = 15,
  kLinuxCpuInfoStream = 0x47670003,
  kLinuxProcStatusStream = 0x47670004,
  kLinuxLsbReleaseStream = 0x47670005,
  kLinuxCmdLineStream = 0x47670006,
  // 0x47670007, the environment stream, is never written: the environment stays private.
  kLinuxAuxvStream = 0x47670008,
  kLinuxMapsStream = 0x47670009,
  kLinuxDsoDebugStream = 0x4767000A,
};

// The dump kinds the writer understands (the rest of the published flags are ignored).
inline constexpr uint32_t kWithDataSegs = 0x1;
inline constexpr uint32_t kFilterMemory = 0x8;
inline constexpr uint32_t kWithoutOptionalData = 0x400;

inline constexpr uint32_t kContextAmd64 = 0x00100000;
// Each group flag carries the AMD64 bit as well, so combining them keeps it: kContextFull comes to
// 0x0010000F.
inline constexpr uint32_t kContextControl = kContextAmd64 | 0x1;
inline constexpr uint32_t kContextInteger = kContextAmd64 | 0x2;
inline constexpr uint32_t kContextSegments = kContextAmd64 | 0x4;
inline constexpr uint32_t kContextFloatingPoint = kContextAmd64 | 0x8;
inline constexpr uint32_t kContextFull = kContextControl | kContextInteger | kContextSegments | kContextFloatingPoint;

inline constexpr uint16_t kArchitectureAmd64 = 9;
inline constexpr uint32_t kPlatformLinux = 0x8201;
inline constexpr uint32_t kCodeViewElfSignature = 0x4270454c;  // the bytes "LEpB"
// Bits of MiscInfo.flags1; each says that the matching fields of the record hold values.
inline constexpr uint32_t kMiscInfoProcessId = 0x1;
inline constexpr uint32_t kMiscInfoProcessTimes = 0x2;

#pragma pack(push, 4)

// Points to a block by its byte count and its offset from the start of the file. Both are 32 bits,
// so a block that starts beyond 4 GB cannot be addressed.
struct LocationDescriptor {
  uint32_t data_size;
  uint32_t rva;
};

// Ties process memory to its copy in the file. There is no end field: the range ends at
// start_of_memory_range plus memory.data_size.
struct MemoryDescriptor {
  uint64_t start_of_memory_range;
  LocationDescriptor memory;
};

// Sits at offset 0 but can only be filled last, when the stream count and the place of the
// directory are known.
struct Header {
  uint32_t signature;
  uint32_t version;
  uint32_t stream_count;
  uint32_t stream_directory_rva;
  uint32_t checksum;
  uint32_t time_date_stamp;
  uint64_t flags;
};

// One entry for each stream; Header.stream_count of them lie in a row from stream_directory_rva,
// 12 bytes apart.
struct Directory {
  uint32_t stream_type;
  LocationDescriptor location;
};

struct Thread {
  uint32_t thread_id;
  uint32_t suspend_count;
  uint32_t priority_class;
  uint32_t priority;
  uint64_t teb;
  MemoryDescriptor stack;
  LocationDescriptor thread_context;
};

struct FixedFileInfo {
  uint32_t fields[13];
};

// The fields add up to 24 + 52 (version) + 16 (two locations) + 16 (reserved) = 108 bytes. Without
// the 4-byte packing the 64-bit base would round this up to 112, and readers would misplace each
// module after the first.
struct Module {
  uint64_t base_of_image;
  uint32_t size_of_image;
  uint32_t checksum;
  uint32_t time_date_stamp;
  uint32_t module_name_rva;
  FixedFileInfo version_info;
  LocationDescriptor cv_record;
  LocationDescriptor misc_record;
  uint32_t reserved0[2];
  uint32_t reserved1[2];
};

// For a Linux crash the code holds the signal number and the flags hold si_code. number_parameters
// says how many entries of exception_information count; zero means none.
struct Exception {
  uint32_t exception_code;
  uint32_t exception_flags;
  uint64_t exception_record;
  uint64_t exception_address;
  uint32_t number_parameters;
  uint32_t unused_alignment;
  uint64_t exception_information[15];
};

struct ExceptionStream {
  uint32_t thread_id;
  uint32_t alignment;
  Exception exception_record;
  LocationDescriptor thread_context;
};

struct SystemInfo {
  uint16_t processor_architecture;
  uint16_t processor_level;
  uint16_t processor_revision;
  uint8_t number_of_processors;
  uint8_t product_type;
  uint32_t major_version;
  uint32_t minor_version;
  uint32_t build_number;
  uint32_t platform_id;
  uint32_t csd_version_rva;
  uint16_t suite_mask;
  uint16_t reserved2;
  uint32_t vendor_id[3];
  uint32_t version_information;
  uint32_t feature_information;
  uint32_t amd_extended_cpu_features;
};

struct MiscInfo {
  uint32_t size_of_info;
  uint32_t flags1;
  uint32_t process_id;
  uint32_t process_create_time;
  uint32_t process_user_time;
  uint32_t process_kernel_time;
};

// Low half first, which in little-endian memory matches the byte order of a 128-bit register.
struct Uint128 {
  uint64_t low;
  uint64_t high;
};

// The AMD64 thread context; flt_save has the layout of the FXSAVE area.
struct ContextAmd64 {
  uint64_t p1_home, p2_home, p3_home, p4_home, p5_home, p6_home;
  uint32_t context_flags;
  uint32_t mx_csr;
  uint16_t cs, ds, es, fs, gs, ss;
  uint32_t eflags;
  uint64_t dr0, dr1, dr2, dr3, dr6, dr7;
  uint64_t rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi;
  uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
  uint64_t rip;
  // Begins at offset 256; a field added or resized above would shift it for readers.
  uint8_t flt_save[512];
  Uint128 vector_register[26];
  uint64_t vector_control;
  uint64_t debug_control;
  uint64_t last_branch_to_rip;
  uint64_t last_branch_from_rip;
  uint64_t last_exception_to_rip;
  uint64_t last_exception_from_rip;
};

#pragma pack(pop)

// The DSO debug records use natural alignment.
struct LinkMap64 {
  uint64_t addr;
  // Four bytes of padding follow, so that ld starts at 16; packed, the record would take 20 bytes
  // instead of 24.
  uint32_t name;
  uint64_t ld;
};

struct Debug64 {
  uint32_t version;
  uint32_t map;
  uint32_t dso_count;
  uint64_t brk;
  uint64_t ldbase;
  uint64_t dynamic;
};

// These catch a changed size, not two swapped fields of equal size. Records without a line of
// their own, such as LocationDescriptor and Exception, are held through those that contain them.
static_assert(sizeof(Header) == 32);
static_assert(sizeof(Directory) == 12);
static_assert(sizeof(MemoryDescriptor) == 16);
static_assert(sizeof(Thread) == 48);
static_assert(sizeof(Module) == 108);
static_assert(sizeof(ExceptionStream) == 168);
static_assert(sizeof(SystemInfo) == 56);
static_assert(sizeof(MiscInfo) == 24);
static_assert(sizeof(ContextAmd64) == 1232);
static_assert(sizeof(LinkMap64) == 24);
static_assert(sizeof(Debug64) == 40);

}  // namespace tolvex::minidump
