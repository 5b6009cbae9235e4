/* The command ring of one TCMU device (the kernel's SCSI target, user-space backstore), seen
 * from the drive's side: the kernel puts each SCSI command on a ring in memory shared through
 * /dev/uioN; the handler takes the commands one by one, in order, and writes each one's status,
 * sense and data-in back in place. The ring carries no data direction: the caller decides. */
#ifndef FWPAK_TESTS_QEMU_TCMU_RING_H
#define FWPAK_TESTS_QEMU_TCMU_RING_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct tcmu_ring {
    int fd;       /* /dev/uioN */
    uint8_t* map; /* mailbox, command area and data area */
    size_t map_length;
    uint32_t entry; /* the offset of the command being answered in the command area */
};

/* One command taken off the ring. The target core copies only as many CDB bytes as the
 * opcode's group has (10 for 3B, 3C and the vendor group C0-FF): the rest are zero here. */
struct tcmu_request {
    uint8_t cdb[16];
    size_t data_length; /* the transfer length the initiator gave */
};

/* Finds the UIO device of the TCMU device whose configuration string starts with `subtype`
 * ("dev_config=SUBTYPE/..."), opens and maps it. 0 on success, -1 with a line on stderr. */
int tcmu_ring_open(struct tcmu_ring* ring, const char* subtype);

/* Takes the next command off the ring, skipping padding: 1 when one is there, 0 when the ring
 * is empty. The command stays on the ring until tcmu_ring_complete. */
int tcmu_ring_next(struct tcmu_ring* ring, struct tcmu_request* request);

/* Copies the command's data-out into `buffer` (at most `length` bytes). */
void tcmu_ring_read_data(const struct tcmu_ring* ring, uint8_t* buffer, size_t length);

/* Answers the command: SCSI status, fixed-format sense when the status is CHECK CONDITION
 * (key, asc, ascq), and `data_in_length` bytes of data-in from `data_in` (0: none). Then
 * moves past it. */
void tcmu_ring_complete(struct tcmu_ring* ring, uint8_t status, uint8_t sense_key, uint8_t asc,
                        uint8_t ascq, const uint8_t* data_in, size_t data_in_length);

/* Tells the kernel that answers are there (it also re-reads the ring). */
void tcmu_ring_notify(struct tcmu_ring* ring);

/* Waits until the kernel signals new commands. 0, or -1 with errno (EINTR on a signal). */
int tcmu_ring_wait(struct tcmu_ring* ring);

#ifdef __cplusplus
}
#endif

#endif
