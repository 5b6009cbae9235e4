/* The ring walk of a TCMU device. The kernel's header is C (its tcmu_hdr_get_op turns an
 * integer into an enum), so this part of the handler is C. */
/* The kernel's header first: its struct iovec (linux/uio.h) stands for the C library's, which
 * is then not defined a second time. */
#include <linux/target_core_user.h>
#define __iovec_defined 1

#include "tcmu_ring.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

static int read_line(const char* path, char* line, size_t size) {
    FILE* file = fopen(path, "r");
    if (file == NULL) return -1;
    const int ok = fgets(line, (int)size, file) != NULL;
    fclose(file);
    if (!ok) return -1;
    line[strcspn(line, "\n")] = '\0';
    return 0;
}

/* The UIO device's name is "tcm-user/HBA/DEVICE/CONFIG": match DEVICE. */
static int names_device(const char* uio_name, const char* device) {
    const char* prefix = "tcm-user/";
    if (strncmp(uio_name, prefix, strlen(prefix)) != 0) return 0;
    const char* hba_end = strchr(uio_name + strlen(prefix), '/');
    if (hba_end == NULL) return 0;
    const size_t length = strlen(device);
    return strncmp(hba_end + 1, device, length) == 0 && hba_end[1 + length] == '/';
}

int tcmu_ring_open(struct tcmu_ring* ring, const char* device) {
    memset(ring, 0, sizeof *ring);
    ring->fd = -1;
    DIR* directory = opendir("/sys/class/uio");
    if (directory == NULL) {
        perror("tcmu: /sys/class/uio");
        return -1;
    }
    char path[600], line[512], node[300] = "";
    struct dirent* entry;
    while ((entry = readdir(directory)) != NULL) {
        if (strncmp(entry->d_name, "uio", 3) != 0) continue;
        snprintf(path, sizeof path, "/sys/class/uio/%s/name", entry->d_name);
        if (read_line(path, line, sizeof line) != 0 || !names_device(line, device)) continue;
        snprintf(path, sizeof path, "/sys/class/uio/%s/maps/map0/size", entry->d_name);
        if (read_line(path, line, sizeof line) != 0) continue;
        ring->map_length = strtoull(line, NULL, 0);
        snprintf(node, sizeof node, "/dev/%s", entry->d_name);
        break;
    }
    closedir(directory);
    if (node[0] == '\0') {
        fprintf(stderr, "tcmu: no TCMU device named %s\n", device);
        return -1;
    }
    ring->fd = open(node, O_RDWR | O_CLOEXEC);
    if (ring->fd < 0) {
        perror("tcmu: open");
        return -1;
    }
    void* map = mmap(NULL, ring->map_length, PROT_READ | PROT_WRITE, MAP_SHARED, ring->fd, 0);
    if (map == MAP_FAILED) {
        perror("tcmu: mmap");
        return -1;
    }
    ring->map = map;
    const struct tcmu_mailbox* mailbox = map;
    if (mailbox->version != TCMU_MAILBOX_VERSION) {
        fprintf(stderr, "tcmu: mailbox version %u, not %u\n", mailbox->version,
                TCMU_MAILBOX_VERSION);
        return -1;
    }
    return 0;
}

static struct tcmu_mailbox* mailbox_of(const struct tcmu_ring* ring) {
    return (struct tcmu_mailbox*)ring->map;
}

static struct tcmu_cmd_entry* entry_at(const struct tcmu_ring* ring, uint32_t offset) {
    return (struct tcmu_cmd_entry*)(ring->map + mailbox_of(ring)->cmdr_off + offset);
}

static void move_past(struct tcmu_ring* ring, const struct tcmu_cmd_entry* entry) {
    struct tcmu_mailbox* mailbox = mailbox_of(ring);
    ring->entry = (ring->entry + tcmu_hdr_get_len(entry->hdr.len_op)) % mailbox->cmdr_size;
    __atomic_store_n(&mailbox->cmd_tail, ring->entry, __ATOMIC_RELEASE);
}

/* The I-th data vector of a command (offsets into the map). The entry is packed: the vector is
 * copied out rather than read in place. */
static struct iovec vector_of(const struct tcmu_cmd_entry* entry, uint32_t i) {
    struct iovec iov;
    memcpy(&iov, (const uint8_t*)entry + offsetof(struct tcmu_cmd_entry, req.iov) + i * sizeof iov,
           sizeof iov);
    return iov;
}

/* The command length of an opcode's group, as the target core keeps it. */
static size_t cdb_length(uint8_t opcode) {
    static const uint8_t group_length[8] = {6, 10, 10, 12, 16, 12, 10, 10};
    return group_length[opcode >> 5];
}

int tcmu_ring_next(struct tcmu_ring* ring, struct tcmu_request* request) {
    struct tcmu_mailbox* mailbox = mailbox_of(ring);
    ring->entry = mailbox->cmd_tail;
    while (ring->entry != __atomic_load_n(&mailbox->cmd_head, __ATOMIC_ACQUIRE)) {
        struct tcmu_cmd_entry* entry = entry_at(ring, ring->entry);
        const enum tcmu_opcode op = tcmu_hdr_get_op(entry->hdr.len_op);
        if (op == TCMU_OP_CMD) {
            memset(request, 0, sizeof *request);
            const uint8_t* cdb = ring->map + entry->req.cdb_off;
            memcpy(request->cdb, cdb, cdb_length(cdb[0]));
            for (uint32_t i = 0; i < entry->req.iov_cnt; ++i) {
                request->data_length += vector_of(entry, i).iov_len;
            }
            return 1;
        }
        if (op != TCMU_OP_PAD) entry->hdr.uflags |= TCMU_UFLAG_UNKNOWN_OP;
        move_past(ring, entry);
    }
    return 0;
}

/* Copies between the data area (the command's iovecs, offsets into the map) and a buffer. */
static void copy_data(const struct tcmu_ring* ring, uint8_t* buffer, size_t length, int to_ring) {
    const struct tcmu_cmd_entry* entry = entry_at(ring, ring->entry);
    size_t done = 0;
    for (uint32_t i = 0; i < entry->req.iov_cnt && done < length; ++i) {
        const struct iovec iov = vector_of(entry, i);
        size_t n = iov.iov_len;
        if (n > length - done) n = length - done;
        uint8_t* place = ring->map + (uintptr_t)iov.iov_base;
        if (to_ring)
            memcpy(place, buffer + done, n);
        else
            memcpy(buffer + done, place, n);
        done += n;
    }
}

void tcmu_ring_read_data(const struct tcmu_ring* ring, uint8_t* buffer, size_t length) {
    copy_data(ring, buffer, length, 0);
}

void tcmu_ring_complete(struct tcmu_ring* ring, uint8_t status, uint8_t sense_key, uint8_t asc,
                        uint8_t ascq, const uint8_t* data_in, size_t data_in_length) {
    struct tcmu_cmd_entry* entry = entry_at(ring, ring->entry);
    if (data_in_length > 0) copy_data(ring, (uint8_t*)data_in, data_in_length, 1);
    /* The answer overwrites the request: everything of it was read before. */
    memset(&entry->rsp, 0, sizeof entry->rsp);
    entry->rsp.scsi_status = status;
    if (status == 0x02) {
        uint8_t* sense = (uint8_t*)entry->rsp.sense_buffer;
        sense[0] = 0x70; /* current error, fixed format */
        sense[2] = sense_key;
        sense[7] = 10; /* additional length: bytes 8-17 */
        sense[12] = asc;
        sense[13] = ascq;
    } else if (data_in_length > 0) {
        entry->hdr.uflags |= TCMU_UFLAG_READ_LEN;
        entry->rsp.read_len = (uint32_t)data_in_length;
    }
    move_past(ring, entry);
}

void tcmu_ring_notify(struct tcmu_ring* ring) {
    uint32_t zero = 0;
    if (write(ring->fd, &zero, sizeof zero) != sizeof zero) perror("tcmu: notify");
}

int tcmu_ring_wait(struct tcmu_ring* ring) {
    uint32_t events;
    return read(ring->fd, &events, sizeof events) == sizeof events ? 0 : -1;
}
