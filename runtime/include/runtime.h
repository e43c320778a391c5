/* Public interface of the list-directed I/O run-time.
 *
 * The layouts and entry points are the classic f77 run-time ones, so the
 * same program sources link against this library or against the system's
 * libf2c. C types only: the programs are C++ but see nothing else of the
 * run-time. */
#ifndef RUNTIME_H
#define RUNTIME_H

#ifdef __cplusplus
extern "C" {
#endif

typedef int integer;
typedef float real;
typedef int ftnint;
typedef int ftnlen;

/* Every failure ends the process through the run-time's report, so the
 * error and end-of-file branch fields must be 0. Only sequential,
 * formatted, list-directed transfer is offered. */

/* READ and WRITE control record. */
typedef struct {
  ftnint cierr;
  ftnint ciunit;
  ftnint ciend;
  char *cifmt; /* 0: list-directed */
  ftnint cirec;
} cilist;

/* OPEN control record. */
typedef struct {
  ftnint oerr;
  ftnint ounit;
  char *ofnm;
  ftnlen ofnmlen;
  char *osta; /* only the first letter counts: "OLD" (read), "NEW" (write) */
  char *oacc;
  char *ofm;
  ftnint orl;
  char *oblnk;
} olist;

/* CLOSE control record. */
typedef struct {
  ftnint cerr;
  ftnint cunit;
  char *csta;
} cllist;

/* Type codes of do_lio. */
enum { TYINT = 3, TYREAL = 4 };

/* The run-time only reads what these point at, so that a program may pass
 * its constant control records and type codes as they are. */
integer f_open(const olist *control);
integer f_clos(const cllist *control);

integer s_rsle(const cilist *control);
integer e_rsle(void);
integer s_wsle(const cilist *control);
integer e_wsle(void);
integer do_lio(const ftnint *type, const ftnint *count, char *address, ftnlen length);

int s_stop(const char *message, ftnlen length);

void f_setarg(int argc, char **argv);
void f_setsig(void);
void f_init(void);
void f_exit(void);

/* Defined by each program; called once by the run-time's start-up. */
int MAIN__(void);

#ifdef __cplusplus
}
#endif

#endif
