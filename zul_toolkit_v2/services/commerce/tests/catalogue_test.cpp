#include <memory>
#include <string>
#include <vector>

#include "qev/toolkit/commerce.h"
#include "testing/texts.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = CommerceContainerKind;

const std::string kContainerPath = "/v1/users/me/container/";

// A product, and a category of two products, a category and a link of an unknown kind.
const std::string kMixedReply = R"([
  {"container_type":"product","label":"SWORD","long_desc":"Sharp",
   "content_descriptors":[{"name":"Violence"}],"skus":[{"type":"standard","price":5}]},
  {"container_type":"category","label":"TOP","name":"Top","long_desc":"All","total_results":9,
   "images":[{"type":2,"url":"wide"},{"type":1,"url":"main"},{"type":1,"url":"second"}],
   "size":4,"links":[
     {"container_type":"product","label":"HAT","name":"Hat","long_desc":"Warm",
      "images":[{"type":1,"url":"hat"}],"content_descriptors":[{"name":"Fashion"}]},
     {"container_type":"product","label":"CAPE"},
     {"container_type":"category","label":"MAPS","name":"Maps","images":[{"type":1,"url":"map"}]},
     {"container_type":"bundle","label":"BOTH"},
     {"container_type":"category","label":"BEYOND THE SIZE"}]}])";

template <class Label>
uint64_t fillLabels(Label* labels, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    setField(labels++->text, text);
  }
  return texts.size();
}

CommerceGetCategoriesRequest categoriesRequest(const std::vector<std::string>& labels = {}) {
  CommerceGetCategoriesRequest request;
  request.numCategoryLabels = fillLabels(request.categoryLabels, labels);
  return request;
}

CommerceGetProductsRequest productsRequest(const std::vector<std::string>& products = {},
                                           const std::vector<std::string>& categories = {}) {
  CommerceGetProductsRequest request;
  request.numProductLabels = fillLabels(request.productLabels, products);
  request.numCategoryLabels = fillLabels(request.categoryLabels, categories);
  return request;
}

template <class Records>
std::vector<std::string> labelsOf(const Records& records) {
  std::vector<std::string> labels;
  for (const auto& record : records) {
    labels.push_back(record.label);
  }
  return labels;
}

std::vector<std::string> linksOf(const CommerceContainer& container) {
  std::vector<std::string> links;
  for (const CommerceContainerLink& link : container.links) {
    if (link.kind == Kind::kCategory) {
      links.push_back(std::string("category ") + link.subCategory->label);
    } else {
      links.push_back(link.product ? std::string("product ") + link.product->label : "nothing");
    }
  }
  return links;
}

std::string repeated(const std::string& element, int count) {
  std::string list;
  for (int index = 0; index < count; ++index) {
    list += (index == 0 ? "" : ",") + element;
    list.replace(list.find('#'), 1, std::to_string(index));
  }
  return list;
}

class CatalogueTest : public ToolkitTest {
 protected:
  CatalogueTest() { replyWith(kMixedReply); }

  static void replyWith(const std::string& body) {
    host::addRoute(web_api::Method::kGet, kContainerPath, host::WebReply{.body = body});
  }

  // What follows kContainerPath.
  static std::string sentPath() {
    const host::WebRequest sent = host::takeWebRequests().at(0);
    EXPECT_EQ(sent.apiGroup, "sdk:commerce");
    return sent.path.substr(kContainerPath.size());
  }

  const CommerceProduct& readProduct(const std::string& members) {
    replyWith(R"([{"container_type":"product",)" + members + "}]");
    EXPECT_EQ(commerceGetProducts(productsRequest({"P"}), &products_), 0);
    EXPECT_EQ(products_.get()->products.size(), 1U);
    return products_.get()->products[0];
  }

  Response<CommerceCategories> categories_;
  Response<CommerceProducts> products_;
  Response<CommerceContainers> containers_;
};

TEST_F(CatalogueTest, PathsJoinTheLabelsAndSpellOutThePage) {
  CommerceGetCategoriesRequest categories = categoriesRequest({"A", "B"});
  categories.serviceLabel = 7;
  ASSERT_EQ(commerceGetCategories(categories, &categories_), 0);
  EXPECT_EQ(sentPath(), "A:B?serviceLabel=7&flag=discounts&size=128");
  EXPECT_EQ(host::moduleLoadCount(168), 1);

  ASSERT_EQ(commerceGetProducts(productsRequest(), &products_), 0);
  EXPECT_EQ(sentPath(),
            "?serviceLabel=0&flag=discounts&start=0&size=32&direction=asc"
            "&useCurrencySymbol=false&keepHtmlTag=false");

  CommerceGetProductsRequest products = productsRequest({"P", "Q"}, {"IGNORED"});
  products.start = -1;
  products.size = 5;
  products.sortDirection = CommerceSortDirection{9};
  products.keepHtmlTags = true;
  for (const auto& [order, sort] :
       {std::pair(1, "&sort=name"), {2, "&sort=price"}, {3, "&sort=release_date"}, {4, ""}}) {
    products.sortOrder = CommerceSortOrder{order};
    ASSERT_EQ(commerceGetProducts(products, &products_), 0);
    EXPECT_EQ(sentPath(), "P:Q?serviceLabel=0&flag=discounts&start=-1&size=5" + std::string(sort) +
                              "&direction=desc&useCurrencySymbol=false&keepHtmlTag=true");
  }
}

TEST_F(CatalogueTest, ALabelCannotChangeThePathOrTheQuery) {
  ASSERT_EQ(commerceGetCategories(categoriesRequest({"/../?a=1&b#:%", "seventeen-letters"}),
                                  &categories_),
            0);
  EXPECT_EQ(
      sentPath(),
      "%2F..%2F%3Fa%3D1%26b%23%3A%25:seventeen-letter?serviceLabel=0&flag=discounts&size=128");

  EXPECT_EQ(commerceGetCategories(categoriesRequest({".."}), &categories_), kIncorrectArguments);
  EXPECT_THAT(host::takeWebRequests(), IsEmpty());

  const std::vector<std::string> longest(32, std::string(16, '/'));
  EXPECT_EQ(commerceGetProducts(productsRequest(longest), &products_), 0);
  EXPECT_EQ(sentPath().find('?'), 32 * 48 + 31U);
}

TEST_F(CatalogueTest, ContainerLabelsAreCopiedAtTheEntry) {
  std::vector<CommerceProductLabel> labels = {{"P"}, {"Q"}};
  CommerceGetContainersRequest request;
  request.productLabels = labels.data();
  request.numProductLabels = labels.size();
  request.useCurrencySymbol = true;

  host::CallHold hold("sysmodule::loadModule");
  const int32_t id = commerceGetContainers(asynchronous(request), &containers_);
  labels.assign(300, {"SIXTEEN-LETTERS!"});
  hold.release();
  events_.waitForEnd(id);
  EXPECT_EQ(sentPath(),
            "P:Q?serviceLabel=0&flag=discounts&start=0&size=32&direction=asc"
            "&useCurrencySymbol=true&keepHtmlTag=false");

  request.productLabels = labels.data();
  request.numProductLabels = labels.size();
  EXPECT_EQ(commerceGetContainers(request, &containers_), kIncorrectArguments);
  request.numProductLabels = UINT64_MAX / 17 + 1;
  EXPECT_EQ(commerceGetContainers(request, &containers_), kFailedToAllocate);
  EXPECT_THAT(host::takeWebRequests(), IsEmpty());
}

TEST_F(CatalogueTest, RefusesBadCountsAndSizes) {
  CommerceGetCategoriesRequest nineCategories = categoriesRequest({"A"});
  nineCategories.numCategoryLabels = 9;
  for (const auto& request : {nineCategories, categoriesRequest({"", "B"})}) {
    EXPECT_EQ(commerceGetCategories(request, &categories_), kIncorrectArguments);
  }

  std::vector products(3, productsRequest({"P"}, {"A"}));
  products[0].numProductLabels = 33;
  products[1].numCategoryLabels = 9;
  products[2].size = 0;
  products.push_back(productsRequest({"P"}, {""}));
  for (const auto& request : products) {
    EXPECT_EQ(commerceGetProducts(request, &products_), kIncorrectArguments);
  }

  const CommerceProductLabel product = {"P"};
  const CommerceCategoryLabel category = {"A"};
  std::vector<CommerceGetContainersRequest> containers(6);
  containers[0].productLabels = containers[4].productLabels = &product;
  containers[1].numProductLabels = containers[4].numProductLabels = 1;
  containers[2].categoryLabels = containers[4].categoryLabels = &category;
  containers[3].numCategoryLabels = containers[4].numCategoryLabels = 1;
  containers[5].size = 0;
  for (const auto& request : containers) {
    EXPECT_EQ(commerceGetContainers(request, &containers_), kIncorrectArguments);
  }
}

TEST_F(CatalogueTest, ACategoryCountsOnlyTheLinksThatItAnnounces) {
  ASSERT_EQ(commerceGetCategories(categoriesRequest(), &categories_), 0);
  ASSERT_THAT(labelsOf(categories_.get()->categories), ElementsAre("SWORD", "TOP"));
  const CommerceCategory& top = categories_.get()->categories[1];
  EXPECT_STREQ(top.name, "Top");
  EXPECT_STREQ(top.longDescription, "All");
  EXPECT_STREQ(top.imageUrl, "main");
  EXPECT_EQ(top.numProducts, 2U);
  ASSERT_THAT(labelsOf(top.subCategories), ElementsAre("MAPS"));
  EXPECT_STREQ(top.subCategories[0].name, "Maps");
  EXPECT_STREQ(top.subCategories[0].imageUrl, "map");
}

TEST_F(CatalogueTest, OnlyAContainerTakesLinksBeyondTheListedOnes) {
  const std::string links = R"(,"links":[{"container_type":"category","label":"A"}]}])";
  replyWith(R"([{"size":18446744073709551615)" + links);
  ASSERT_EQ(commerceGetCategories(categoriesRequest(), &categories_), 0);
  EXPECT_THAT(labelsOf(categories_.get()->categories[0].subCategories), ElementsAre("A"));
  EXPECT_EQ(commerceGetContainers({}, &containers_), kFailedToAllocate);
  EXPECT_TRUE(containers_.get()->containers.empty());

  replyWith(R"([{"size":3)" + links);
  ASSERT_EQ(commerceGetContainers({}, &containers_), 0);
  EXPECT_THAT(linksOf(containers_.get()->containers[0]),
              ElementsAre("category A", "product ", "product "));
}

TEST_F(CatalogueTest, EachLinkBeyondTheListedOnesHasAnEmptyProductOfItsOwn) {
  replyWith(R"([{"size":3,"links":[{"container_type":"product","label":"HAT","name":"Hat"}]}])");
  ASSERT_EQ(commerceGetContainers({}, &containers_), 0);
  const CommerceContainer& category = containers_.get()->containers[0];
  EXPECT_EQ(category.category.numProducts, 1U);
  EXPECT_TRUE(category.category.subCategories.empty());
  ASSERT_THAT(linksOf(category), ElementsAre("product HAT", "product ", "product "));
  EXPECT_NE(category.links[1].product.get(), category.links[2].product.get());
  for (const uint64_t index : {1, 2}) {
    const CommerceProduct& missing = *category.links[index].product;
    EXPECT_STREQ(missing.name, "");
    EXPECT_STREQ(missing.imageUrl, "");
    EXPECT_FALSE(missing.requestedByLabel);
    EXPECT_EQ(missing.skus[0].originalPrice, CommerceSku::kNoPrice);
  }

  const CommerceContainers copy = *containers_.get();
  EXPECT_THAT(linksOf(copy.containers[0]), ElementsAre("product HAT", "product ", "product "));

  // After the exchange's record and the containers come the links and their three products.
  const host::CallFault fault(kGameAllocate, kInjectedError, /*nth=*/6);
  EXPECT_EQ(commerceGetContainers({}, &containers_), kFailedToAllocate);
  EXPECT_TRUE(fault.fired());
  EXPECT_TRUE(containers_.get()->containers.empty());
}

TEST_F(CatalogueTest, ProductsComeFromTheContainersOrFromTheirLinks) {
  const OwnedArray<CommerceProduct>& products = products_.get()->products;
  ASSERT_EQ(commerceGetProducts(productsRequest({"SWORD"}), &products_), 0);
  ASSERT_THAT(labelsOf(products), ElementsAre("SWORD"));
  EXPECT_TRUE(products[0].requestedByLabel);

  for (const auto& request : {productsRequest({}, {"TOP"}), productsRequest()}) {
    ASSERT_EQ(commerceGetProducts(request, &products_), 0);
    ASSERT_THAT(labelsOf(products), ElementsAre("HAT", "CAPE"));
    EXPECT_FALSE(products[0].requestedByLabel);
    EXPECT_STREQ(products[0].longDescription, "Warm");
  }

  replyWith(R"({"0":{"container_type":"product"}})");
  ASSERT_EQ(commerceGetProducts(productsRequest({"SWORD"}), &products_), 0);
  EXPECT_TRUE(products.empty());
}

TEST_F(CatalogueTest, ReadsEveryFieldOfAProductAndCutsItsTexts) {
  const CommerceProduct& product = readProduct(withOverlongTexts(R"(
      "label":<label>,"name":<name>,"provider_name":<provider>,"images":[{"type":1,"url":<image>}],
      "release_date":"2024-02-29T12:34:56Z","star_rating":{"total":12,"score":4.5},
      "content_rating":{"rating_system":<system>,"url":<rating>,
                        "descriptors":[{"name":<first>,"url":<firstUrl>},{"name":"second"}]},
      "content_descriptors":[{"name":"a"},{"name":<b>,"url":<bUrl>}],"long_desc":")") +
                                               cut("long", 5000) + "\"");
  EXPECT_EQ(product.label, cut("label", 16));
  EXPECT_EQ(product.name, cut("name", 255));
  EXPECT_EQ(product.providerName, cut("provider", 255));
  EXPECT_EQ(product.imageUrl, cut("image", 255));
  EXPECT_EQ(product.longDescription, cut("long", 4000));
  EXPECT_EQ(product.releaseDate, 1'709'210'096'000'000U);
  EXPECT_EQ(product.starRatingTotal, 12);
  EXPECT_EQ(product.starRatingScore, 4.5);
  EXPECT_EQ(product.ratingSystem, cut("system", 15));
  EXPECT_EQ(product.ratingImageUrl, cut("rating", 255));
  EXPECT_EQ(product.ratingDescriptors[0].name, cut("first", 127));
  EXPECT_EQ(product.ratingDescriptors[0].url, cut("firstUrl", 255));
  EXPECT_STREQ(product.ratingDescriptors[1].name, "second");
  EXPECT_STREQ(product.ratingDescriptors[2].name, "");
  ASSERT_EQ(product.contentDescriptors.size(), 2U);
  EXPECT_EQ(product.contentDescriptors[1].name, cut("b", 127));
  EXPECT_EQ(product.contentDescriptors[1].url, cut("bUrl", 255));
}

TEST_F(CatalogueTest, AScoreNeedsNoDecimalPointAndABadDateIsZero) {
  EXPECT_EQ(readProduct(R"("star_rating":{"score":4})").starRatingScore, 4.0);
  EXPECT_EQ(readProduct(R"("star_rating":{"score":-1})").starRatingScore, -1.0);
  EXPECT_EQ(readProduct(withOverlongTexts(R"("release_date":<soon>)")).releaseDate, 0U);
}

TEST_F(CatalogueTest, ReadsTheSkusThatAreForSale) {
  const CommerceProduct& product = readProduct(withOverlongTexts(R"("skus":[
      {"type":"pre-order","annotation":1073741824,"label":<l>,"name":<name>,"price":5000000000,
       "display_price":<price>,"original_price":0,"display_original_price":<original>,
       "vantor_upsell_price":3,"display_vantor_upsell_price":<upsell>,"is_vantor_price":true,
       "product_id":<product>,"id":<sku>,"use_count":4294967298},
      {"type":"rental"},
      {"type":"standard","annotation":-2147483648,"original_price":null},
      {"type":"standard","annotation":2147483648}])"));
  ASSERT_EQ(product.numSkus, 3U);
  EXPECT_THAT(
      product.skus[0],
      ::testing::FieldsAre(CommerceSku::Type{2}, CommerceSku::Annotation{1}, cut("l", 4),
                           cut("name", 255), cut("price", 15), 5'000'000'000, cut("original", 15),
                           0, cut("upsell", 15), 3, true, cut("product", 36), cut("sku", 41), 2));
  EXPECT_EQ(product.skus[1].skuType, CommerceSku::Type{1});
  EXPECT_EQ(product.skus[1].annotation, CommerceSku::Annotation{2});
  EXPECT_EQ(product.skus[1].originalPrice, -99);
  EXPECT_EQ(product.skus[1].vantorUpsellPrice, -99);
  EXPECT_EQ(product.skus[2].annotation, CommerceSku::Annotation{0});
  EXPECT_EQ(product.skus[3].originalPrice, -99);
}

TEST_F(CatalogueTest, OnlyEightSkusAndRatingDescriptorsAreKept) {
  const CommerceProduct& product = readProduct(
      R"("skus":[)" + repeated(R"({"type":"standard","label":"#"})", 12) +
      R"(],"content_rating":{"descriptors":[)" + repeated(R"({"name":"#"})", 12) + "]}");
  EXPECT_EQ(product.numSkus, 12U);
  EXPECT_THAT(labelsOf(product.skus), ElementsAre("0", "1", "2", "3", "4", "5", "6", "7"));
  EXPECT_STREQ(product.ratingDescriptors[7].name, "7");
  EXPECT_TRUE(product.contentDescriptors.empty());
  EXPECT_STREQ(product.longDescription, "");
}

TEST_F(CatalogueTest, ContainersAreProductsOrCategoriesWithTheirLinks) {
  ASSERT_EQ(commerceGetContainers({}, &containers_), 0);
  ASSERT_EQ(containers_.get()->containers.size(), 2U);

  const CommerceContainer& sword = containers_.get()->containers[0];
  EXPECT_EQ(sword.kind, Kind{0});
  EXPECT_STREQ(sword.product.longDescription, "Sharp");
  EXPECT_EQ(sword.product.skus[0].price, 5);
  EXPECT_TRUE(sword.product.requestedByLabel);
  EXPECT_TRUE(sword.product.contentDescriptors.empty());

  const CommerceContainer& top = containers_.get()->containers[1];
  EXPECT_EQ(top.kind, Kind{1});
  EXPECT_EQ(top.totalResults, 9U);
  EXPECT_EQ(top.category.numProducts, 2U);
  ASSERT_THAT(linksOf(top),
              ElementsAre("product HAT", "product CAPE", "category MAPS", "product BOTH"));
  EXPECT_EQ(top.links[2].subCategory, top.category.subCategories.data());
  const CommerceProduct& hat = *top.links[0].product;
  EXPECT_STREQ(hat.name, "Hat");
  EXPECT_STREQ(hat.imageUrl, "hat");
  EXPECT_STREQ(hat.longDescription, "");
  EXPECT_FALSE(hat.requestedByLabel);
}

TEST_F(CatalogueTest, ACopyHasLinksOfItsOwnOrNone) {
  replyWith(R"([{"container_type":"product","label":"P"},{"size":3,"links":[
      {"container_type":"category","label":"A"},{"label":"Q"},
      {"container_type":"category","label":"B"}]}])");
  const auto allLinks = ElementsAre("category A", "product Q", "category B");

  // After the containers come the sub-categories, the links and the one link's product.
  for (const int failing : {2, 3, 4, 5}) {
    ASSERT_EQ(commerceGetContainers({}, &containers_), 0);
    const host::CallFault fault(kGameAllocate, kInjectedError, failing);
    CommerceContainers copy = *containers_.get();
    containers_.reset();

    ASSERT_EQ(copy.containers.size(), 2U);
    EXPECT_STREQ(copy.containers[0].product.label, "P");
    CommerceContainer& category = copy.containers[1];
    if (failing != 5) {
      EXPECT_THAT(linksOf(category), IsEmpty());
      continue;
    }
    EXPECT_FALSE(fault.fired());
    category.copyFrom(category);
    EXPECT_THAT(linksOf(category), allLinks);
  }
}

TEST_F(CatalogueTest, AnAssignedContainerOutlivesItsSource) {
  ASSERT_EQ(commerceGetContainers({}, &containers_), 0);
  const auto copy = std::make_unique<CommerceContainer>();
  *copy = containers_.get()->containers[1];
  containers_.reset();
  ASSERT_THAT(linksOf(*copy),
              ElementsAre("product HAT", "product CAPE", "category MAPS", "product BOTH"));
  EXPECT_EQ(copy->links[2].subCategory, copy->category.subCategories.data());
}

TEST_F(CatalogueTest, WhenMemoryRunsOutOnlyCategoriesStayPartlyFilled) {
  const auto withAnInnerListFailing = [](auto run) {
    // Before it come the exchange's record for a server error, and the outer list.
    const host::CallFault fault(kGameAllocate, kInjectedError, /*nth=*/3);
    EXPECT_EQ(run(), kFailedToAllocate);
  };
  withAnInnerListFailing([&] { return commerceGetCategories({}, &categories_); });
  ASSERT_THAT(labelsOf(categories_.get()->categories), ElementsAre("SWORD", "TOP"));
  EXPECT_TRUE(categories_.get()->categories[1].subCategories.empty());

  withAnInnerListFailing([&] { return commerceGetProducts({}, &products_); });
  EXPECT_TRUE(products_.get()->products.empty());
  withAnInnerListFailing([&] { return commerceGetContainers({}, &containers_); });
  EXPECT_TRUE(containers_.get()->containers.empty());
}

TEST_F(CatalogueTest, AnAbortEndsAHeldExchange) {
  EXPECT_EQ(abortDuringSend(commerceGetCategories, {}, categories_), web_api::kErrorAborted);
  EXPECT_EQ(abortDuringSend(commerceGetProducts, {}, products_), web_api::kErrorAborted);
  EXPECT_EQ(abortDuringSend(commerceGetContainers, {}, containers_), web_api::kErrorAborted);
  settle();
  EXPECT_THAT(events_.takeTypes(), IsEmpty());
}

TEST_F(CatalogueTest, EveryFailureIsClean) {
  replyWith(R"([{"size":2,"links":[{"container_type":"category"},
                {"container_type":"product","content_descriptors":[{}]}]}])");
  const CommerceCategoryLabel label = {"TOP"};
  CommerceGetContainersRequest containers;
  containers.categoryLabels = &label;
  containers.numCategoryLabels = 1;
  expectEveryFailureIsClean(commerceGetCategories, {});
  expectEveryFailureIsClean(commerceGetProducts, {});
  expectEveryFailureIsClean(commerceGetContainers, containers);
}

}  // namespace
}  // namespace qev::toolkit::zul::test
