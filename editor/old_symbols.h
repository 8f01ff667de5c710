// Binds the dynamic-loader and thread functions to their oldest versions,
// as every glibc from 2.17 on exports them. Linked against a newer glibc
// they would otherwise take the versions of glibc 2.34, where they moved
// into libc, and the library would not load on older systems. (Before 2.34
// they live in libdl and libpthread, which a host that loads plug-ins and
// runs threads has loaded.)
#pragma once

// Sanitizer builds keep the default versions, which their interceptors
// (pthread_create above all) replace.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

#if defined(__x86_64__)
__asm__(".symver dlopen,dlopen@GLIBC_2.2.5");
__asm__(".symver dlsym,dlsym@GLIBC_2.2.5");
__asm__(".symver dladdr,dladdr@GLIBC_2.2.5");
__asm__(".symver pthread_create,pthread_create@GLIBC_2.2.5");
__asm__(".symver pthread_join,pthread_join@GLIBC_2.2.5");
#elif defined(__i386__)
__asm__(".symver dlopen,dlopen@GLIBC_2.1");
__asm__(".symver dlsym,dlsym@GLIBC_2.0");
__asm__(".symver dladdr,dladdr@GLIBC_2.0");
__asm__(".symver pthread_create,pthread_create@GLIBC_2.1");
__asm__(".symver pthread_join,pthread_join@GLIBC_2.0");
#endif
#endif
