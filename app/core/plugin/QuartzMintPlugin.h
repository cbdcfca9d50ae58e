/* The contract between QuartzMint and a plug-in library (a .qmp file).
 *
 * A plug-in exports exactly these three functions with C linkage, found by
 * name. Only the arguments below cross: every text stays in the memory of the
 * side that owns it and the receiver copies what it keeps; neither side frees
 * memory of the other, and no C++ exception may leave an export. All calls
 * come on the program's GUI thread, one at a time. */
#ifndef QUARTZMINT_PLUGIN_H
#define QUARTZMINT_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

/* Start: reads one object from the exchange file, lets the user edit it.
 *   exchangeFile: zero-terminated file-system name of the exchange file,
 *     host memory valid during the call only.
 *   errorText: address of a host variable, never NULL. The plug-in sets it to
 *     NULL on entry; on failure it stores there a zero-terminated UTF-8
 *     message in its own memory, valid until its next call of any export.
 *   Result: nonzero when the user confirmed and the file was rewritten whole;
 *     zero when the file is untouched. A non-empty error text means failure
 *     whatever the result. */
typedef unsigned char (*QmPluginStart)(const char *exchangeFile, const char **errorText);

/* GetName: stores into *displayName the address of the plug-in's display
 * name, zero-terminated 8-bit text that stays valid while the library is
 * loaded; the host copies it. */
typedef void (*QmPluginGetName)(const char **displayName);

/* About: shows the plug-in's about text in a modal box. The program looks it
 * up but never calls it. */
typedef void (*QmPluginAbout)(void);

#define QM_PLUGIN_START "Start"
#define QM_PLUGIN_GET_NAME "GetName"
#define QM_PLUGIN_ABOUT "About"

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
/* Marks the definition of an export in a plug-in's source. */
#define QM_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define QM_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#endif
