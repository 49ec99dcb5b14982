#pragma once
// Linux only: the C library's heap on large (2 MB) pages for the program.
//
// Start-up touches a couple of hundred megabytes (models, collision trees,
// textures); on 4 KB pages the kernel's page faults alone cost about as much
// processor time as the rest of the start-up. The C library reads its
// tunables only when a process starts, so the program starts itself again,
// once, with glibc.malloc.hugetlb=1 added to GLIBC_TUNABLES.
//
// Returns at once when the tunable is set already (by an earlier start, or
// by whoever started the program: GLIBC_TUNABLES=glibc.malloc.hugetlb=0
// keeps small pages), under valgrind (a new program would leave it), in a
// sanitizer build (its own allocator), or when the restart fails.
void RestartWithLargeHeapPages(char** argv);
