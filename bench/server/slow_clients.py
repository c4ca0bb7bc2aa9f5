#!/usr/bin/env python3
"""Slow clients for the server benchmark: COUNT connections that each send a request head one
byte a second, reconnecting when the server closes them. They connect from several loopback
addresses (127.0.1.1, 127.0.1.2, ...), as clients of many machines would, and run until killed.

    slow_clients.py PORT COUNT
"""
import asyncio
import sys

HEAD = (b"POST /rdm/Omv07230.rdmMovPed/GetParamFilial HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        b"Content-Type: application/json\r\nContent-Length: 17\r\n\r\n")


async def slow_client(port, index):
    source = ("127.0.1.%d" % (index % 200 + 1), 0)
    while True:
        try:
            reader, writer = await asyncio.open_connection("127.0.0.1", port, local_addr=source)
        except OSError:
            await asyncio.sleep(1)
            continue
        try:
            for byte in HEAD:
                writer.write(bytes([byte]))
                await writer.drain()
                if reader.at_eof():
                    break
                try:
                    # The server answers (408) or closes: then start again.
                    if await asyncio.wait_for(reader.read(4096), timeout=1.0) == b"":
                        break
                    break
                except asyncio.TimeoutError:
                    pass
        except OSError:
            pass
        finally:
            writer.close()


async def main():
    port, count = int(sys.argv[1]), int(sys.argv[2])
    await asyncio.gather(*(slow_client(port, i) for i in range(count)))


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
