/*
 * Applies a seeded random series of edits to a container and to a model of the tree it should
 * hold, then compares the two after every step. Each Node pairs an expected chunk with the live
 * object for it. An edit goes to the object first, and the model follows. Verify runs right after
 * each step, so a step has to leave every checksum up to date. One generator supplies choices,
 * sizes and contents, so adding or reordering a draw changes the rest of the run.
 */
#include "TestContainer.h"
#include "ZobrImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

using namespace Ravo::Omk;

namespace {

// A chunk as the test expects it, with the object that stands for it.
struct Node {
    // Its own children stay empty; the tree shape lives in the nodes, and Expected joins the two.
    ZobrImage::Chunk expected;
    std::unique_ptr<ZobrChunk> object;
    // Stays valid while siblings are added, because nodes are held by pointer and do not move when
    // a vector grows.
    Node* parent = nullptr;
    // Declared after object, so when a node is destroyed its children go before the object they
    // were created on.
    std::vector<std::unique_ptr<Node>> children;
};

ZobrImage::Chunk Expected(Node const& node)
{
    ZobrImage::Chunk chunk = node.expected;
    for (auto const& child : node.children)
        chunk.children.push_back(Expected(*child));
    return chunk;
}

class Model {
public:
    explicit Model(std::uint32_t seed) : m_random(seed) {}

    std::string Tree() const
    {
        std::vector<ZobrImage::Chunk> chunks;
        for (auto const& node : m_top)
            chunks.push_back(Expected(*node));
        return ZobrImage::Describe(chunks);
    }

    // Runs one random operation; false when it failed.
    bool Step(TestContainer& container)
    {
        // Collected anew on each step, since Delete frees nodes and would leave older pointers
        // dangling.
        std::vector<Node*> const nodes = All();
        std::vector<Node*> data, containers, children;
        for (Node* node : nodes) {
            (node->expected.flags & 1 ? data : containers).push_back(node);
            if (node->parent)
                children.push_back(node);
        }
        // When an operation has nothing to act on, control falls through to the later ones. With a
        // single empty container, a choice of 40 passes the write, resize and delete branches and
        // ends at the checksum update.
        unsigned const choice = Pick(100);
        if (choice < 3 || nodes.empty())
            return CreateTop(container);
        if (choice < 30 && !containers.empty())
            return CreateChild(*containers[Pick(containers.size())]);
        if (choice < 55 && !data.empty())
            return Write(*data[Pick(data.size())], true);
        if (choice < 62 && data.size() >= 2) {
            // Two writes before either chunk is brought up to date.
            Node& one = *data[Pick(data.size())];
            Node* other = data[Pick(data.size())];
            if (other == &one)
                return true;
            // The checksums are updated in the reverse order of the writes, so the first chunk
            // stays out of date while the second is brought up to date.
            return Write(one, false) && Write(*other, false) && other->object->UpdateChecksum() &&
                   one.object->UpdateChecksum();
        }
        if (choice < 77 && !data.empty())
            return Resize(*data[Pick(data.size())]);
        if (choice < 92 && !children.empty())
            return Delete(*children[Pick(children.size())]);
        return nodes[Pick(nodes.size())]->object->UpdateChecksum();
    }

private:
    // count must not be zero; callers test for emptiness first or add to the size.
    unsigned Pick(std::size_t count) { return unsigned(m_random() % count); }

    std::vector<Node*> All() const
    {
        std::vector<Node*> nodes;
        std::function<void(Node&)> visit = [&](Node& node) {
            nodes.push_back(&node);
            for (auto const& child : node.children)
                visit(*child);
        };
        for (auto const& node : m_top)
            visit(*node);
        return nodes;
    }

    ZobrImage::Chunk NewChunk()
    {
        // Braced initializers are evaluated left to right, so the draws keep a fixed order. With
        // only three types and three ids, siblings sharing both are likely.
        return ZobrImage::Chunk{std::uint16_t(1 + Pick(3)), std::uint16_t(1 + Pick(3)), std::uint32_t(Pick(2)), {}, {}};
    }

    bool CreateTop(TestContainer& container)
    {
        auto node = std::make_unique<Node>();
        node->expected = NewChunk();
        node->object = std::make_unique<ZobrChunk>(container.File(),
                                                   Ident(node->expected.type, node->expected.id), node->expected.flags);
        if (!node->object->Create())
            return false;
        m_top.push_back(std::move(node));
        return true;
    }

    bool CreateChild(Node& parent)
    {
        auto node = std::make_unique<Node>();
        node->expected = NewChunk();
        node->parent = &parent;
        node->object = std::make_unique<ZobrChunk>(*parent.object, Ident(node->expected.type, node->expected.id),
                                                   node->expected.flags);
        if (!node->object->Create())
            return false;
        parent.children.push_back(std::move(node));
        return true;
    }

    bool Write(Node& node, bool update)
    {
        std::vector<std::uint8_t>& data = node.expected.data;
        // The offset may equal the size, so a write can overwrite, straddle the end or append, but
        // leaves no gap: 5 bytes at offset 8 of 10 give 13. The object counts positions from its
        // header, hence the 20 added below.
        std::size_t const offset = Pick(data.size() + 1);
        std::vector<std::uint8_t> bytes(1 + Pick(300));
        for (std::uint8_t& byte : bytes)
            byte = std::uint8_t(m_random());
        if (!node.object->Write(nullptr, 20 + offset, bytes.size(), bytes.data()))
            return false;
        data.resize(std::max(data.size(), offset + bytes.size()));
        std::copy(bytes.begin(), bytes.end(), data.begin() + offset);
        // With update false, the caller must update the checksum before the step ends.
        return !update || node.object->UpdateChecksum();
    }

    bool Resize(Node& node)
    {
        std::vector<std::uint8_t>& data = node.expected.data;
        // Ranges from 0 to 99 bytes above the present size. No checksum update follows, so
        // SetDataSize is expected to leave the container valid by itself.
        std::size_t const size = Pick(data.size() + 100);
        std::size_t const old = data.size();
        if (!node.object->SetDataSize(size))
            return false;
        data.resize(size);
        // Grown bytes hold whatever lay there: take them as they are.
        if (size > old) {
            std::uint64_t read = 0;
            if (!node.object->Read(nullptr, 20 + old, size - old, data.data() + old, &read) || read != size - old)
                return false;
        }
        return true;
    }

    bool Delete(Node& node)
    {
        Node& parent = *node.parent;
        // Taken before the object is closed below. It counts from the start of the parent's body:
        // a child at 118 in a parent at 50 gives 48.
        std::uint64_t const offset = node.object->Position() - parent.object->Position() - 20;
        // The objects of the chunk and of everything inside it go first, innermost first.
        std::function<void(Node&)> close = [&](Node& closing) {
            for (auto& child : closing.children)
                close(*child);
            closing.children.clear();
            closing.object.reset();
        };
        close(node);
        auto& siblings = parent.children;
        // Frees the node itself, so only parent and offset, fetched earlier, may be used
        // afterwards.
        siblings.erase(std::find_if(siblings.begin(), siblings.end(), [&](auto const& p) { return p.get() == &node; }));
        return parent.object->DeleteChild(offset);
    }

    std::mt19937 m_random;
    std::vector<std::unique_ptr<Node>> m_top;
};

}

// Random creates, writes, resizes, deletes and updates from a fixed seed; after each one the
// container verifies and the independent reader sees the expected tree.
TEST(ZobrMutationTest, RandomOperationsKeepTheContainerValid)
{
    TestContainer container;
    // Declared after the container, so the model's chunk objects are destroyed before the file
    // they work on.
    Model model(20240611);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_TRUE(model.Step(container));
        ASSERT_TRUE(container.File().Verify());
        ASSERT_EQ(container.Tree(), model.Tree());
    }
    TestContainer reopened(container.Bytes());
    ASSERT_TRUE(reopened.Opened());
    EXPECT_TRUE(reopened.File().Verify());
    // Shows that the run built up real content; a container left almost empty could pass the
    // checks above.
    EXPECT_GT(container.Bytes().size(), 2000u);
}
